/*
 * Checks which widget a pointer hits and which handlers then hear about it, all on a headless
 * UiEngine. The hit tests lay out boxes and compare the name of the front raycast result at a
 * pixel. The routing tests send pointer input into the EventSystem and compare the ordered event
 * names that Recorder and Clicker components write to their logs. The last test does the same with
 * a physics collider in place of a widget. Steps within a test build on each other: logs, sibling
 * order and switches carry over, so moving a step changes what later expectations mean.
 */
#include <algorithm>

#include "engine/physics/physics_world.h"
#include "engine/ui/event_system.h"
#include "engine/ui/mask.h"
#include "engine/ui/testing.h"
#include "engine/ui/tests/fixtures.h"

namespace engine::uitest {
namespace {

using engine::testing::Click;
using engine::testing::Drag;
using engine::testing::PointerDown;
using engine::testing::PointerMove;
using engine::testing::PointerUp;

// Lays out first, so a change made just before the call counts. Raycast results run front to back,
// and a miss gives an empty string.
std::string NameAt(UiEngine& ue, Vec2 p) {
  ue.ui().LayoutAll();
  auto hits = ue.ui().Raycast(p);
  return hits.empty() ? "" : hits.front().object->name();
}

// Overlay canvas at 720x1280: canvas units are pixels, the centre is (360, 640).
TEST(UiHitTest, TopmostRaycastTargetWins) {
  // On screen Back spans x 160 to 560, Front 360 to 560 and Glass 460 to 660, since Glass is
  // placed from Front's centre at 460. So 360 + 190 = 550 lies in all three, and 360 + 280 = 640
  // in Glass alone.
  UiEngine ue;
  Canvas& canvas = ue.MakeCanvas();
  Transform& root = canvas.transform();
  RectTransform& back = ue.Box(root, "Back", {0, 0}, {400, 400});
  RectTransform& front = ue.Box(root, "Front", {100, 0}, {200, 200});
  RectTransform& glass = ue.Box(front.transform(), "Glass", {100, 0}, {200, 200});  // spills off Front's right side
  glass.object().GetComponent<Image>()->raycastTarget = false;
  (void)back;

  struct Case {
    Vec2 at;
    const char* expected;
  } cases[] = {
      {{360 - 150, 640}, "Back"},   // only Back
      {{360 + 100, 640}, "Front"},  // Back and Front overlap: the later sibling
      {{360 + 190, 640}, "Front"},  // under the glass too, which takes no hits
      {{360 + 280, 640}, ""},       // only the glass
      {{10, 10}, ""},
  };
  // The point goes into the failure message because the table rows have no names.
  for (auto& c : cases) EXPECT_EQ(NameAt(ue, c.at), c.expected) << c.at.x << "," << c.at.y;

  // Order among siblings decides, not creation.
  front.transform().SetAsFirstSibling();
  // Front is now drawn before Back, so Back covers it at the same point that gave Front above.
  EXPECT_EQ(NameAt(ue, {360 + 100, 640}), "Back");
  // Inactive objects and disabled graphics take no hits.
  back.object().SetActive(false);
  EXPECT_EQ(NameAt(ue, {360 + 100, 640}), "Front");
  // This switches off the Image while its object stays active, the other way for a widget to drop
  // out of hit testing.
  front.object().GetComponent<Image>()->SetEnabled(false);
  EXPECT_EQ(NameAt(ue, {360 + 100, 640}), "");
}

TEST(UiHitTest, CanvasGroupsAndMasksLimitHits) {
  UiEngine ue;
  Canvas& canvas = ue.MakeCanvas();
  Transform& root = canvas.transform();
  ue.Box(root, "Back", {0, 0}, {600, 600});
  RectTransform& panel = ue.Box(root, "Panel", {0, 0}, {300, 300});
  // Measured from the screen centre, Inner spans +100 to +300 in x and Panel ends at +150. So +120
  // is inside both, while +250 is inside Inner but beyond Panel.
  RectTransform& inner = ue.Box(panel.transform(), "Inner", {200, 0}, {200, 100});  // half outside Panel
  // The baseline before the mask: being a child does not by itself clip hits to the parent's
  // rectangle.
  EXPECT_EQ(NameAt(ue, {360 + 250, 640}), "Inner");

  panel.object().AddComponent<RectMask2D>();
  EXPECT_EQ(NameAt(ue, {360 + 250, 640}), "Back") << "clipped away by the mask";
  EXPECT_EQ(NameAt(ue, {360 + 120, 640}), "Inner");

  CanvasGroup* group = panel.object().AddComponent<CanvasGroup>();
  // Inner has no group of its own yet, so the setting on Panel reaches it, and both let the
  // pointer through to Back.
  group->blocksRaycasts = false;
  EXPECT_EQ(NameAt(ue, {360 + 120, 640}), "Back") << "the group lets pointers through";
  CanvasGroup* own = inner.object().AddComponent<CanvasGroup>();
  // The parent's blocksRaycasts is still false here. Inner blocks because its own group cuts the
  // inheritance, and +120 is still inside the mask.
  own->ignoreParentGroups = true;
  EXPECT_EQ(NameAt(ue, {360 + 120, 640}), "Inner") << "a group that ignores its parents blocks again";
}

TEST(UiHitTest, HigherSortingOrderCanvasIsOnTop) {
  UiEngine ue;
  // Top is created first, so creation order alone would put it underneath; its sorting order of 5
  // has to lift it.
  Canvas& top = ue.MakeCanvas("Top", RenderMode::ScreenSpaceOverlay, 0, 5);
  Canvas& bottom = ue.MakeCanvas("Bottom", RenderMode::ScreenSpaceOverlay, 0, 0);
  ue.Box(top.transform(), "T", {0, 0}, {100, 100});
  ue.Box(bottom.transform(), "B", {0, 0}, {300, 300});
  EXPECT_EQ(NameAt(ue, {360, 640}), "T");
  // -1 sorts below Bottom's 0, which reverses the two canvases without touching the hierarchy.
  top.sortingOrder = -1;
  EXPECT_EQ(NameAt(ue, {360, 640}), "B");
  // The result holds the covered widget as well, after the front one. The size is asserted first
  // because hits[1] is read next.
  auto hits = ue.ui().Raycast({360, 640});
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[1].object->name(), "T");
  EXPECT_TRUE(hits[0].isUi);
}

TEST(UiHitTest, NestedCanvasesSortOnTheirOwnOnlyWhenTheyOverrideSorting) {
  UiEngine ue;
  Canvas& low = ue.MakeCanvas("Low", RenderMode::ScreenSpaceOverlay, 0, 0);
  Canvas& mid = ue.MakeCanvas("Mid", RenderMode::ScreenSpaceOverlay, 0, 5);
  // Anchors from (0, 0) to (1, 1) with no extra size stretch Popup over the whole canvas, so A
  // still lands on the screen centre. It has no Image, so it adds neither a hit nor a batch of its
  // own.
  RectTransform& holder = ue.Widget(low.transform(), "Popup", {0, 0}, {1, 1}, {0, 0}, {0, 0}, false);
  Canvas* nested = holder.object().AddComponent<Canvas>();
  // Without overrideSorting this 10 has no effect: Popup goes with Low at 0, which is under Mid at
  // 5.
  nested->sortingOrder = 10;
  ue.Box(holder.transform(), "A", {0, 0}, {100, 100});
  ue.Box(mid.transform(), "B", {0, 0}, {100, 100});
  EXPECT_EQ(NameAt(ue, {360, 640}), "B") << "without override the popup sorts with its root";
  nested->overrideSorting = true;
  EXPECT_EQ(NameAt(ue, {360, 640}), "A");
  // The draw order runs from back to front, so the topmost canvas is the last entry.
  EXPECT_EQ(ue.ui().drawOrder().back(), nested);
  // Drawing follows the same order: the nested canvas has its own batches.
  ue.ui().BuildAll();
  // A is batched by the nearest canvas above it. Low has no other graphic, so it is left with no
  // batches.
  EXPECT_EQ(nested->batchCount(), 1u);
  EXPECT_EQ(low.batchCount(), 0u);
  EXPECT_GT(nested->drawRank(), mid.drawRank());
}

TEST(UiHitTest, FilledImagesTakeHitsOnTheirFilledPart) {
  UiEngine ue;
  Canvas& canvas = ue.MakeCanvas();
  // Bar spans x 260 to 460. A quarter filled from the left covers 260 to 310, so 280 hits and 370
  // misses although it is inside the rectangle.
  RectTransform& bar = ue.Box(canvas.transform(), "Bar", {0, 0}, {200, 40});
  Image* img = bar.object().GetComponent<Image>();
  img->imageType = ImageType::Filled;
  img->fillMethod = FillMethod::Horizontal;
  img->fillAmount = 0.25f;
  EXPECT_EQ(NameAt(ue, {360 - 80, 640}), "Bar");
  EXPECT_EQ(NameAt(ue, {360 + 10, 640}), "");
}

// Records every pointer event it hears, with the data it came with.
struct Recorder : Component,
                  PointerDownHandler,
                  PointerUpHandler,
                  PointerClickHandler,
                  BeginDragHandler,
                  DragHandler,
                  EndDragHandler,
                  PointerEnterHandler,
                  PointerExitHandler {
  LOCKUP_COMPONENT(Recorder)
 public:
  struct Entry {
    std::string what;
    Vec2 position, delta;
    // Name of the object holding the press when the event arrived, empty if there was none.
    std::string press;
  };
  std::vector<Entry> log;
  bool clicks = true, drags = true;
  // Copies the values out at once, because the event data belongs to the caller and goes on
  // changing as the pointer moves.
  void Add(const char* what, PointerEventData& e) {
    log.push_back({what, e.position, e.delta, e.pointerPress ? e.pointerPress->name() : ""});
  }
  // The event names in the order heard, for comparing a whole sequence at once.
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (auto& e : log) out.push_back(e.what);
    return out;
  }
  // For tests where the number of events matters and their place in the sequence does not.
  long Count(const std::string& what) const {
    return std::count_if(log.begin(), log.end(), [&](const Entry& e) { return e.what == what; });
  }
  void OnPointerDown(PointerEventData& e) override { Add("down", e); }
  void OnPointerUp(PointerEventData& e) override { Add("up", e); }
  void OnPointerClick(PointerEventData& e) override { Add("click", e); }
  void OnBeginDrag(PointerEventData& e) override { Add("begin", e); }
  void OnDrag(PointerEventData& e) override { Add("drag", e); }
  void OnEndDrag(PointerEventData& e) override { Add("end", e); }
  void OnPointerEnter(PointerEventData& e) override { Add("enter", e); }
  void OnPointerExit(PointerEventData& e) override { Add("exit", e); }
};

// Only presses and clicks: no drag interface.
struct Clicker : Component, PointerDownHandler, PointerUpHandler, PointerClickHandler {
  LOCKUP_COMPONENT(Clicker)
 public:
  std::vector<std::string> log;
  void OnPointerDown(PointerEventData&) override { log.push_back("down"); }
  void OnPointerUp(PointerEventData&) override { log.push_back("up"); }
  void OnPointerClick(PointerEventData&) override { log.push_back("click"); }
};

// Parent with Child in its middle on the left, Other on the right, 300 pixels between their
// centres. Child has no handler of its own, so what hits it has to bubble up to the Recorder on
// Parent. Other records separately, to show events that stray.
struct RoutingScene {
  RoutingScene() {
    Canvas& canvas = ue.MakeCanvas();
    parent = &ue.Box(canvas.transform(), "Parent", {-150, 0}, {200, 200});
    child = &ue.Box(parent->transform(), "Child", {0, 0}, {100, 100});
    other = &ue.Box(canvas.transform(), "Other", {150, 0}, {200, 200});
    rec = parent->object().AddComponent<Recorder>();
    otherRec = other->object().AddComponent<Recorder>();
  }
  // The raw pointers below refer to objects in this engine's scene, so they are valid only as long
  // as it lives.
  UiEngine ue;
  RectTransform *parent, *child, *other;
  Recorder *rec, *otherRec;
  Vec2 childAt{360 - 150, 640}, otherAt{360 + 150, 640};
};

TEST(UiEvents, PressBubblesToTheNearestHandlerAndClicksOnRelease) {
  RoutingScene s;
  PointerDown(s.ue.engine, s.childAt);
  // The press is also the pointer's first appearance, so the enter comes ahead of the down.
  EXPECT_EQ(s.rec->Names(), (std::vector<std::string>{"enter", "down"}));
  // pointerPress is the object whose handler took the press, rawPointerPress the one actually hit.
  // They differ here because the event bubbled.
  EXPECT_EQ(s.ue.engine.Get<EventSystem>().pointer(0)->pointerPress.get(), &s.parent->object());
  EXPECT_EQ(s.ue.engine.Get<EventSystem>().pointer(0)->rawPointerPress.get(), &s.child->object());
  PointerUp(s.ue.engine, s.childAt);
  // The release ends the touch, so the pointer also leaves the widget, after the click.
  EXPECT_EQ(s.rec->Names(), (std::vector<std::string>{"enter", "down", "up", "click", "exit"}));
  EXPECT_TRUE(s.otherRec->log.empty());
}

TEST(UiEvents, AQueuedPressIsHeldUntilItsQueuedRelease) {
  RoutingScene s;
  engine::QueuePress(s.ue.engine, s.childAt);
  EXPECT_TRUE(s.rec->log.empty()) << "queued for the next frame";
  // Thirty frames without new input must neither repeat the down nor end the press.
  s.ue.Step(30);
  EXPECT_EQ(s.rec->Names(), (std::vector<std::string>{"enter", "down"})) << "held over many frames";
  engine::QueueRelease(s.ue.engine, s.childAt);
  s.ue.Step();
  EXPECT_EQ(s.rec->Names(), (std::vector<std::string>{"enter", "down", "up", "click", "exit"}));
}

TEST(UiEvents, ReleasingElsewhereGivesNoClick) {
  RoutingScene s;
  s.ue.engine.Get<EventSystem>().dragThreshold = 100000;  // no drags in this test
  PointerDown(s.ue.engine, s.childAt);
  // The move is 300 pixels, far below the threshold set above, so it changes what is hovered but
  // begins no drag.
  PointerMove(s.ue.engine, s.otherAt);
  PointerUp(s.ue.engine, s.otherAt);
  auto names = s.rec->Names();
  EXPECT_EQ(s.rec->Count("click"), 0);
  // The exit precedes the up because the move had already left Parent before the release.
  EXPECT_EQ(names, (std::vector<std::string>{"enter", "down", "exit", "up"})) << "the up still goes to the pressed object";
  // The other widget only saw the pointer pass over it.
  EXPECT_EQ(s.otherRec->Names(), (std::vector<std::string>{"enter", "exit"}));
  // Coming back before release does click.
  PointerDown(s.ue.engine, s.childAt);
  // Leaving and returning keeps the press. What counts is the object under the pointer at release.
  PointerMove(s.ue.engine, s.otherAt);
  PointerMove(s.ue.engine, s.childAt);
  PointerUp(s.ue.engine, s.childAt);
  names = s.rec->Names();
  // The log still holds the first gesture, so only its tail is compared.
  EXPECT_EQ(names.back(), "exit");
  EXPECT_EQ(names[names.size() - 2], "click");
}

TEST(UiEvents, DragStartsPastTheThresholdWithDeltas) {
  RoutingScene s;
  EventSystem& es = s.ue.engine.Get<EventSystem>();
  es.dragThreshold = 10;
  Vec2 start = s.childAt;
  PointerDown(s.ue.engine, start);
  PointerMove(s.ue.engine, start + Vec2(6, 0));  // inside the threshold
  EXPECT_EQ(s.rec->Count("begin"), 0);
  // (12, 5) is 13 pixels from the start, past the threshold of 10, so this one move gives both the
  // begin and the first drag.
  PointerMove(s.ue.engine, start + Vec2(12, 5));
  PointerMove(s.ue.engine, start + Vec2(30, -5));
  PointerUp(s.ue.engine, start + Vec2(30, -5));
  auto names = s.rec->Names();
  EXPECT_EQ(names, (std::vector<std::string>{"enter", "down", "begin", "drag", "drag", "up", "click", "end", "exit"}))
      << "drag and click went to one handler, so the click stands";
  // Deltas are per event; the first drag carries the move that crossed the threshold.
  std::vector<Vec2> deltas;
  for (auto& e : s.rec->log)
    if (e.what == "drag") deltas.push_back(e.delta);
  ASSERT_EQ(deltas.size(), 2u);
  // Measured from the previous event, not from the press: (12, 5) - (6, 0) = (6, 5), then (30, -5)
  // - (12, 5) = (18, -10).
  EXPECT_EQ(deltas[0], Vec2(6, 5));
  EXPECT_EQ(deltas[1], Vec2(18, -10));
  // The press position outlives the release, while the dragging flag is reset by it.
  EXPECT_EQ(es.pointer(0)->pressPosition, start);
  EXPECT_FALSE(es.pointer(0)->dragging);
}

TEST(UiEvents, ADragTakenByAParentCancelsTheChildsClick) {
  RoutingScene s;
  // The child only clicks; the parent (Recorder) drags.
  Clicker* clicker = s.child->object().AddComponent<Clicker>();
  // Press and drag look for their handlers separately: Clicker on Child takes the press, and the
  // search for a drag handler goes on up to Parent.
  Drag(s.ue.engine, s.childAt, s.childAt + Vec2(0, 60), 4);
  EXPECT_EQ(clicker->log, (std::vector<std::string>{"down", "up"}));
  EXPECT_EQ(s.rec->Count("begin"), 1);
  // Each of the four steps gives a drag, the first one included, so that step already passes the
  // threshold.
  EXPECT_EQ(s.rec->Count("drag"), 4);
  EXPECT_EQ(s.rec->Count("end"), 1);
  EXPECT_EQ(s.rec->Count("click"), 0);
  EXPECT_EQ(s.rec->Count("down"), 0) << "the child took the press";

  // Without moving, the child's click comes through.
  clicker->log.clear();
  Click(s.ue.engine, s.childAt);
  EXPECT_EQ(clicker->log, (std::vector<std::string>{"down", "up", "click"}));
}

TEST(UiEvents, FingersAreRoutedApartAndMultiTouchCanBeOff) {
  RoutingScene s;
  // The two presses overlap in time, and finger 1 is released first. Each finger must keep its own
  // pressed object for both clicks to arrive.
  PointerDown(s.ue.engine, s.childAt, 0);
  PointerDown(s.ue.engine, s.otherAt, 1);
  PointerUp(s.ue.engine, s.otherAt, 1);
  PointerUp(s.ue.engine, s.childAt, 0);
  EXPECT_EQ(s.rec->Count("click"), 1);
  EXPECT_EQ(s.otherRec->Count("click"), 1);

  s.ue.engine.Get<Input>().multiTouch = false;
  Click(s.ue.engine, s.otherAt, 1);
  // The count stays at the 1 left from the first half.
  EXPECT_EQ(s.otherRec->Count("click"), 1) << "finger 1 is ignored";
}

TEST(UiEvents, HandlersOnWidgetsBelowAnObjectWithoutHandlerGetNothing) {
  // A widget with no handler anywhere above it swallows the press (nothing below hears it).
  RoutingScene s;
  // Cover is a later sibling of Parent and lies over the middle of Child. Bubbling goes from Cover
  // to Canvas, so it never passes the Recorder on Parent.
  RectTransform& cover = s.ue.Box(s.ue.scene().Find("Canvas")->transform(), "Cover", {-150, 0}, {50, 50});
  (void)cover;
  Click(s.ue.engine, s.childAt);
  EXPECT_TRUE(s.rec->log.empty());
  // Being over the interface depends on a widget being hit, not on some handler taking the event.
  EXPECT_TRUE(s.ue.engine.Get<EventSystem>().IsPointerOverUI(0));
}

TEST(UiEvents, TestingHelpersFindWidgetsByPath) {
  RoutingScene s;
  auto at = engine::ScreenCenterOf(s.ue.engine, "Canvas/Other");
  // Stops here if the path is not found, since the result is dereferenced next.
  ASSERT_TRUE(at);
  EXPECT_EQ(*at, s.otherAt);
  EXPECT_TRUE(engine::testing::ClickWidget(s.ue.engine, "Canvas/Other"));
  EXPECT_EQ(s.otherRec->Names(), (std::vector<std::string>{"enter", "down", "up", "click", "exit"}));
  EXPECT_FALSE(engine::testing::ClickWidget(s.ue.engine, "Canvas/Missing"));
}

// With no widget under the pointer, the main camera's ray finds 3D colliders; handlers on the
// collider's object or its parents hear the events.
TEST(UiEvents, PointersReachTheWorldWhereNoWidgetIs) {
  UiEngine ue;
  SceneObject& camObject = ue.scene().CreateObject("Main Camera");
  camObject.SetTag("MainCamera");
  // The crate is created at the origin, so its box reaches from z -1 to 1, and the screen centre
  // looks straight at it.
  camObject.transform().SetPosition({0, 0, -10});
  Camera* cam = camObject.AddComponent<Camera>();
  cam->nearClipPlane = 0.5f;
  // Built from content: the collider comes from the physics module by name.
  ue.registry().Register<Recorder>();
  // The Recorder sits on the root and the collider on the child, so events have to bubble from Lid
  // to Crate in the world as they do among widgets.
  ue.dir.Write("Props/Crate.template.json", R"({"name": "Crate", "components": [{"type": "Recorder"}],
    "children": [{"name": "Lid", "components": [{"type": "BoxCollider", "size": [2, 2, 2]}]}]})");
  auto tpl = ue.engine.Get<Resources>().Load<Template>("Props/Crate");
  ASSERT_TRUE(tpl);
  SceneObject* crate = Instantiate(ue.scene(), *tpl);
  ASSERT_TRUE(crate);
  Recorder* rec = crate->GetComponent<Recorder>();
  SceneObject& lid = *crate->FindChild("Lid");
  ASSERT_TRUE(lid.GetComponent("BoxCollider"));
  Canvas& canvas = ue.MakeCanvas();
  // Anchored at the bottom-left corner, so its anchored position reads directly as screen pixels:
  // it covers 0 to 100 both ways and leaves the centre free.
  RectTransform& corner = ue.Widget(canvas.transform(), "Corner", {0, 0}, {0, 0}, {50, 50}, {100, 100});
  EventSystem& es = ue.engine.Get<EventSystem>();

  Vec2 centre{360, 640};
  Click(ue.engine, centre);
  EXPECT_EQ(rec->Names(), (std::vector<std::string>{"enter", "down", "up", "click", "exit"}));
  // A reference into the pointer's own data, which still holds the press after the release. Read
  // it before the next Click.
  const RaycastResult& hit = es.pointer(0)->pointerPressRaycast;
  EXPECT_FALSE(hit.isUi);
  EXPECT_EQ(hit.object.get(), &lid);
  EXPECT_NEAR(hit.worldPosition.z, -1, 1e-3f);  // the front face
  // The near plane lies at -10 + 0.5 = -9.5, and the face at -1 is 8.5 further on.
  EXPECT_NEAR(hit.distance, 8.5f, 1e-3f);        // from the near plane
  EXPECT_FALSE(es.IsPointerOverUI(0));

  // A widget takes the pointer first.
  rec->log.clear();
  Click(ue.engine, {50, 50});
  EXPECT_TRUE(rec->log.empty());
  corner.SetAnchoredPosition({360, 640});  // now over the crate too
  Click(ue.engine, centre);
  EXPECT_TRUE(rec->log.empty()) << "the widget blocks the world";
  corner.SetAnchoredPosition({50, 50});

  // Layers the event system or the camera leave out are not hit.
  lid.SetLayer(3);
  // All layers except Lid's. Each filter is put back to -1, meaning all layers, before the next is
  // tried, so that one cause at a time explains the silence.
  es.worldLayerMask = ~int(LayerBit(3));
  Click(ue.engine, centre);
  EXPECT_TRUE(rec->log.empty());
  es.worldLayerMask = -1;
  cam->cullingMask = ~int(LayerBit(3));
  Click(ue.engine, centre);
  EXPECT_TRUE(rec->log.empty());
  cam->cullingMask = -1;
  es.worldRaycasts = false;
  Click(ue.engine, centre);
  EXPECT_TRUE(rec->log.empty());
  es.worldRaycasts = true;
  Click(ue.engine, centre);
  // With everything restored the crate answers again, which shows that the empty logs above came
  // from the filters.
  EXPECT_EQ(rec->Count("click"), 1);
}

}  // namespace
}  // namespace engine::uitest
