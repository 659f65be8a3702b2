/*
 * Loads small scenes and atlas indexes written as text, drives buttons by pointer or by Press(),
 * and checks what reached a Counter component. The button tests share one menu whose buttons add
 * 2, 100 and 1000, so the total tells which of them fired. The content tests give malformed scenes
 * and indexes to the scene check, the validator or the atlas parser and look for part of the
 * reason in the message. The last atlas tests follow pages from index to texture, and the index
 * through the resource list.
 */
#include "engine/content/scene_manager.h"
#include "engine/content/validator.h"
#include "engine/core/qoi.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/testing.h"
#include "engine/ui/tests/fixtures.h"

namespace engine::uitest {
namespace {

using engine::testing::ClickWidget;
using engine::testing::PointerDown;
using engine::testing::PointerUp;
using engine::ScreenCenterOf;

// Target of the menu's bindings. Add takes the bound argument and Hello takes none, so both shapes
// of call are covered; calls gets one entry per call, so a repeated call would show.
struct Counter : Component {
  LOCKUP_COMPONENT(Counter)
 public:
  int count = 0;
  std::vector<std::string> calls;
  void Add(int n) { count += n; }
  void Hello() { calls.push_back("Hello"); }
};

// Three buttons on an overlay canvas: Play adds 2, Off is not interactable, Grouped sits under
// a CanvasGroup that is not interactable.
const char* kMenu = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas", "renderMode": "ScreenSpaceOverlay"}, {"type": "CanvasScaler"}],
   "children": [
    {"name": "Logic", "components": [{"type": "Counter"}]},
    {"name": "Play", "components": [
      {"type": "RectTransform", "sizeDelta": [200, 80], "anchoredPosition": [0, 200]},
      {"type": "Image", "sprite": "panel", "imageType": "Sliced"},
      {"type": "Button", "pressedScale": 0.9,
       "colors": {"pressedColor": "#808080", "disabledColor": "#40404080", "fadeDuration": 0},
       "onClick": [{"target": {"ref": "Canvas/Logic"}, "component": "Counter", "method": "Add", "argument": 2},
                   {"target": {"ref": "Canvas/Logic"}, "method": "Hello"}]}]},
    {"name": "Off", "components": [
      {"type": "RectTransform", "sizeDelta": [200, 80], "anchoredPosition": [0, 0]},
      {"type": "Image", "sprite": "UI/Atlas:coin"},
      {"type": "Button", "interactable": false, "colors": {"disabledColor": "#40404080", "fadeDuration": 0},
       "onClick": [{"target": {"ref": "Canvas/Logic"}, "component": "Counter", "method": "Add", "argument": 100}]}]},
    {"name": "Group", "components": [{"type": "RectTransform", "sizeDelta": [720, 200], "anchoredPosition": [0, -300]},
                                      {"type": "CanvasGroup", "interactable": false}],
     "children": [
      {"name": "Grouped", "components": [
        {"type": "RectTransform", "sizeDelta": [200, 80]},
        {"type": "Image", "sprite": "coin"},
        {"type": "Button", "onClick": [{"target": {"ref": "Canvas/Logic"}, "component": "Counter", "method": "Add", "argument": 1000}]}]}]}
  ]}
]})";

// The order matters: Counter and its methods are registered before the load, because the scene
// names the type and its bindings name the methods. `counter` points at a component the scene
// owns, so it must not be used once Canvas/Logic is destroyed.
struct MenuScene {
  explicit MenuScene(bool projectContent = true) : ue(720, 1280, true, false, projectContent) {
    ue.registry().Register<Counter>().Field("count", &Counter::count).Method("Add", &Counter::Add).Method("Hello", &Counter::Hello);
    ue.dir.Write("Scenes/Menu.scene.json", kMenu);
    // EXPECT rather than ASSERT, since gtest's fatal assertions return from the function and
    // cannot be used in a constructor.
    EXPECT_TRUE(ue.engine.Get<SceneManager>().LoadSceneNow("Menu"));
    ue.Step();
    counter = ue.scene().Find("Canvas/Logic")->GetComponent<Counter>();
  }
  UiEngine ue;
  Counter* counter = nullptr;
};

// Play binds Add with a component and an argument, and Hello by method name alone. One click must
// run both, and the second brings the count to 4, so a binding is not used up by its first call.
TEST(UiButton, ClickCallsTheBoundMethodsByName) {
  MenuScene m;
  ASSERT_TRUE(m.counter);
  ASSERT_TRUE(ClickWidget(m.ue.engine, "Canvas/Play"));
  EXPECT_EQ(m.counter->count, 2);
  EXPECT_EQ(m.counter->calls, (std::vector<std::string>{"Hello"}));
  ClickWidget(m.ue.engine, "Canvas/Play");
  EXPECT_EQ(m.counter->count, 4);
}

// A click that got through would leave 100 or 1000 in the count. The clicks test the pointer
// route, while Press() calls the button directly and must refuse too.
TEST(UiButton, DisabledButtonsIgnoreClicks) {
  MenuScene m;
  ClickWidget(m.ue.engine, "Canvas/Off");
  ClickWidget(m.ue.engine, "Canvas/Group/Grouped");
  EXPECT_EQ(m.counter->count, 0);
  auto* off = m.ue.scene().Find("Canvas/Off")->GetComponent<Button>();
  EXPECT_FALSE(off->Press());
  EXPECT_EQ(m.counter->count, 0);
  EXPECT_EQ(off->state(), SelectionState::Disabled);
  // The menu sets fadeDuration 0 for this button, so its tint is compared with the full disabled
  // colour, alpha included, and not with a value partway through a fade.
  Color disabled;
  ASSERT_TRUE(Color::FromHex("#40404080", disabled));
  EXPECT_EQ(off->target()->tint, disabled);

  // Switching the group back on makes the button work.
  m.ue.scene().Find("Canvas/Group")->GetComponent<CanvasGroup>()->interactable = true;
  // No frame is run between the switch and the click, so the click's own two frames have to notice
  // the change. Exactly 1000 also shows that the earlier ignored clicks were not kept for later.
  ClickWidget(m.ue.engine, "Canvas/Group/Grouped");
  EXPECT_EQ(m.counter->count, 1000);
}

// PointerDown runs a single frame, so the pressed look has to be complete after it; fadeDuration 0
// makes the tint immediate.
TEST(UiButton, PressTintsAndScalesUntilRelease) {
  MenuScene m;
  auto* play = m.ue.scene().Find("Canvas/Play")->GetComponent<Button>();
  Vec2 at = *ScreenCenterOf(m.ue.engine, "Canvas/Play");
  EXPECT_EQ(play->target()->tint, Color::White());
  PointerDown(m.ue.engine, at);
  EXPECT_EQ(play->state(), SelectionState::Pressed);
  // The pressed colour #808080 has red 0x80 = 128, so a white tint drops to 128/255, about 0.502.
  EXPECT_NEAR(play->target()->tint.r, 128 / 255.0f, 1e-6f);
  EXPECT_NEAR(play->transform().localScale().x, 0.9f, 1e-6f);
  PointerUp(m.ue.engine, at);
  EXPECT_EQ(play->target()->tint, Color::White());
  EXPECT_NEAR(play->transform().localScale().x, 1.0f, 1e-6f);
}

TEST(UiButton, ListenersFromCodeRunAfterTheBoundCalls) {
  MenuScene m;
  auto* play = m.ue.scene().Find("Canvas/Play")->GetComponent<Button>();
  std::vector<int> seen;
  // The listener stores the count at the moment it runs: 2 means Add had already been called, 0
  // would mean the listener came first.
  int id = play->onClick.AddListener([&] { seen.push_back(m.counter->count); });
  EXPECT_TRUE(play->Press());
  EXPECT_EQ(seen, (std::vector<int>{2}));
  EXPECT_TRUE(play->onClick.RemoveListener(id));
  // Removing the same id again reports false. The Press below still runs the bound calls, but
  // `seen` stays at one entry because the listener is gone.
  EXPECT_FALSE(play->onClick.RemoveListener(id));
  play->Press();
  EXPECT_EQ(seen.size(), 1u);
  // A target destroyed meanwhile is skipped with a warning.
  LogCapture log;
  // The listener that read m.counter was removed above, so nothing here touches the destroyed
  // Counter. The step lets the scene move on before the button looks for its target again.
  m.ue.scene().Destroy(m.ue.scene().Find("Canvas/Logic"));
  m.ue.Step();
  play->Press();
  EXPECT_TRUE(log.Contains("no longer exists"));
}

// Content mistakes in sprites and bindings are errors of the file, with the reason.
TEST(UiContent, BadSpritesAndBindingsAreReported) {
  // `components` is JSON placed in the component list of object W, and `error` is a part of the
  // expected message, so the rest of the wording can change without breaking the test.
  struct Case {
    const char* components;
    const char* error;
  } cases[] = {
      {R"({"type": "Image", "sprite": "nope"})", "has no sprite \"nope\""},
      {R"({"type": "Image", "sprite": "Other/Atlas:coin"})", "no sprite atlas \"Other/Atlas\""},
      {R"({"type": "Image", "sprite": 3})", "expected a sprite name"},
      {R"({"type": "Button", "onClick": [{"target": {"ref": "Canvas/Logic"}, "component": "Counter", "method": "Missing"}]})",
       "Counter has no method \"Missing\""},
      {R"({"type": "Button", "onClick": [{"target": {"ref": "Canvas/Logic"}, "component": "Nope", "method": "Add"}]})",
       "\"Nope\" is not a registered component type"},
      {R"({"type": "Button", "onClick": [{"target": {"ref": "Canvas"}, "component": "Counter", "method": "Add"}]})",
       "\"Canvas\" has no Counter"},
      {R"({"type": "Button", "onClick": [{"target": {"ref": "Canvas"}, "method": "Add"}]})", "has a method \"Add\""},
      {R"({"type": "Button", "onClick": [{"target": {"ref": "Canvas/Gone"}, "method": "Add"}]})", "no object at \"Canvas/Gone\""},
      {R"({"type": "Button", "onClick": [{"target": {"ref": "Canvas/Logic"}, "method": "Add", "argument": [1]}]})",
       "\"argument\" must be"},
      {R"({"type": "Button", "onClick": [{"target": {"ref": "Canvas/Logic"}, "method": "Add", "extra": 1}]})",
       "unknown key \"extra\""},
      {R"({"type": "Button", "onClick": [{"target": {"ref": "Canvas/Logic"}}]})", "needs a \"method\""},
  };
  // Each case writes the same scene path, so each gets its own engine and nothing loaded for one
  // case can answer for the next.
  for (auto& c : cases) {
    SCOPED_TRACE(c.components);
    UiEngine ue(720, 1280, true);
    // Only Add is registered, which is what makes "Missing" an unknown method.
    ue.registry().Register<Counter>().Method("Add", &Counter::Add);
    // Logic beside W gives the bindings a valid target. "Canvas" also exists but carries no
    // Counter, and "Canvas/Gone" matches nothing, so the three kinds of target failure stay apart.
    std::string scene = std::string(R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Logic", "components": [{"type": "Counter"}]},
      {"name": "W", "components": [)") + c.components + "]}]}]}";
    ue.dir.Write("Scenes/S.scene.json", scene);
    auto asset = ue.engine.Get<Resources>().Load<SceneAsset>("Scenes/S");
    ASSERT_TRUE(asset);
    // Exactly one error is expected: the surrounding scene must pass, and a single mistake must
    // not be reported twice.
    auto errors = CheckScene(ue.engine, *asset);
    // The failure text is also built for an empty list, so errors[0] is read only when there is
    // one.
    ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "" : errors[0]);
    EXPECT_NE(errors[0].find(c.error), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("S.scene.json"), std::string::npos) << errors[0];
  }
}

// Each reported error becomes its own test failure, so one run shows them all.
TEST(UiContent, TheMenuSceneValidatesCleanly) {
  MenuScene m(false);
  auto report = m.ue.engine.Get<Validator>().Run(m.ue.engine);
  for (auto& e : report.errors) ADD_FAILURE() << e;
}

TEST(UiContent, ValidatorChecksTheAtlasItself) {
  UiEngine ue(720, 1280, true, false, false);
  // The index says 64x64 but a sprite runs off the image.
  ue.dir.Write("UI/Atlas.json", R"({"image": "Atlas.png", "width": 64, "height": 64,
    "sprites": {"coin": {"rect": [60, 0, 16, 16]}}})");
  // The sprite spans x from 60 to 60 + 16 = 76, past the width of 64, while its height of 16 fits;
  // the width alone causes the error.
  auto report = ue.engine.Get<Validator>().Run(ue.engine);
  ASSERT_EQ(report.errors.size(), 1u);
  EXPECT_NE(report.errors[0].find("Atlas.json"), std::string::npos) << report.errors[0];
  EXPECT_NE(report.errors[0].find("\"coin\" lies outside"), std::string::npos) << report.errors[0];
}

TEST(UiContent, AtlasIndexErrorsNameTheReason) {
  TempDir dir;
  // Parsing checks that the image exists but does not decode it, so these bytes are enough even
  // for the index that must succeed at the end.
  dir.Write("A.png", "not really a png");
  // Each index breaks one rule. Slice borders 3 + 3 = 6 exceed a sprite 4 wide; page 2 is refused
  // because one extra page leaves only 0 and 1; and the 8x8 rectangle would fit page 0 but not its
  // own 4x4 page, so the check must use the sprite's page.
  struct Case {
    const char* json;
    const char* error;
  } cases[] = {
      {"{", "not valid JSON"},
      {R"({"sprites": {}})", "needs \"image\""},
      {R"({"image": "A.png", "width": 8, "height": 8, "origin": "bottom-left", "sprites": {}})", "top-left"},
      {R"({"image": "B.png", "width": 8, "height": 8, "sprites": {}})", "is missing"},
      {R"({"image": "../A.png", "width": 8, "height": 8, "sprites": {}})", "file name beside"},
      {R"({"image": "A.png", "width": 8, "height": 8, "sprites": {"x": {"rect": [0, 0, 4]}}})", "needs \"rect\""},
      {R"({"image": "A.png", "width": 8, "height": 8, "sprites": {"x": {"rect": [0, 0, 4, 4], "slice": [3, 0, 3, 0]}}})",
       "slice borders do not fit"},
      {R"({"image": "A.png", "width": 8, "height": 8, "pages": {}, "sprites": {}})", "\"pages\" must be an array"},
      {R"({"image": "A.png", "width": 8, "height": 8, "pages": [{"image": "B.png", "width": 4, "height": 4}], "sprites": {}})",
       "page 1: image"},
      {R"({"image": "A.png", "width": 8, "height": 8, "pages": [{"image": "A.png", "width": 4}], "sprites": {}})",
       "page 1: needs"},
      {R"({"image": "A.png", "width": 8, "height": 8, "pages": [{"image": "A.png", "width": 4, "height": 4}],
           "sprites": {"x": {"page": 2, "rect": [0, 0, 4, 4]}}})", "0 to 1"},
      {R"({"image": "A.png", "width": 8, "height": 8, "pages": [{"image": "A.png", "width": 4, "height": 4}],
           "sprites": {"x": {"page": 1, "rect": [0, 0, 8, 8]}}})", "outside the 4x4 image of page 1"},
      {R"({"image": "A.png", "width": 8, "height": 8, "sprites": {"x": {"rect": [0, 0, 4, 4], "opaque": 1}}})",
       "\"opaque\" must be true or false"},
  };
  for (auto& c : cases) {
    std::string error;
    // A.json is never written: the text is passed in, and the path only tells the parser which
    // folder holds the images.
    EXPECT_FALSE(SpriteAtlas::Parse(c.json, (dir.path() / "A.json").string(), error)) << c.json;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.json << " → " << error;
  }
  std::string error;
  auto ok = SpriteAtlas::Parse(R"({"image": "A.png", "width": 8, "height": 8,
    "sprites": {"b": {"rect": [4, 0, 4, 4]}, "a": {"rect": [0, 0, 4, 4], "slice": [1, 1, 1, 1], "opaque": true}}})",
                               (dir.path() / "A.json").string(), error);
  ASSERT_TRUE(ok) << error;
  // "b" is written first in the index, but sprites are sorted by name, so "a" gets 0.
  EXPECT_EQ(ok->IndexOf("a"), 0);
  EXPECT_EQ(ok->IndexOf("b"), 1);
  EXPECT_EQ(ok->IndexOf("c"), -1);
  EXPECT_EQ(ok->sprites()[0].border, Vec4(1, 1, 1, 1));
  EXPECT_TRUE(ok->sprites()[0].opaque);
  EXPECT_FALSE(ok->sprites()[1].opaque) << "unmarked: see-through";
}

// Each page is its own texture, read when a sprite of it is first drawn; a sprite's texture
// coordinates are on its page.
TEST(UiContent, AtlasPagesAreReadOnlyWhenTheirSpritesAreDrawn) {
  TempDir dir;
  // Writes a fully opaque image of one colour: all bytes start at 255, then the first of every
  // four, the red one, is replaced. The two pages get different reds, 10 and 200, so a pixel shows
  // which image was read.
  auto writeImage = [&](const char* name, int w, int h, uint8_t red) {
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4, 255);
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = red;
    const std::vector<uint8_t> bytes = qoi::Encode(rgba.data(), w, h);
    dir.Write(name, std::string(bytes.begin(), bytes.end()));
  };
  writeImage("A.qoi", 8, 8, 10);
  writeImage("A-store.qoi", 16, 4, 200);
  std::string error;
  auto atlas = SpriteAtlas::Parse(R"({"image": "A.qoi", "width": 8, "height": 8,
    "pages": [{"name": "store", "image": "A-store.qoi", "width": 16, "height": 4}],
    "sprites": {"coin": {"rect": [0, 0, 4, 4]}, "skin": {"page": 1, "rect": [4, 0, 8, 4]}}})",
                                  (dir.path() / "A.json").string(), error);
  ASSERT_TRUE(atlas) << error;
  ASSERT_EQ(atlas->pageCount(), 2);
  Sprite skin(atlas, atlas->IndexOf("skin"));
  EXPECT_EQ(skin.pageSize(), Vec2(16, 4));
  // The rectangle covers x 4 to 12 of 16, giving 0.25 to 0.75, and the full height of 4, giving 0
  // to 1. Dividing by page 0's width of 8 would give 0.5 to 1.5.
  EXPECT_EQ(skin.uv(), Vec4(0.25f, 0, 0.75f, 1));
  // Page size and coordinates come from the index alone, so asking for them above must not have
  // loaded either image.
  EXPECT_FALSE(atlas->loaded(0));
  EXPECT_FALSE(atlas->loaded(1));
  const Texture* t = skin.texture();
  ASSERT_TRUE(t);
  EXPECT_EQ(t->width(), 16);
  // QOI is lossless, so the red value can be compared exactly.
  EXPECT_EQ(t->GetPixel(0, 0).r, 200 / 255.0f) << "the page's own pixels";
  EXPECT_FALSE(atlas->loaded(0)) << "page 0 waits for a sprite of its own";
  Sprite coin(atlas, atlas->IndexOf("coin"));
  // Rectangles count from the top and texture coordinates from the bottom: rows 0 to 4 of 8 are
  // the upper half, so y runs from 0.5 to 1.
  EXPECT_EQ(coin.uv(), Vec4(0, 0.5f, 0.5f, 1));
  EXPECT_EQ(coin.texture()->width(), 8);
  EXPECT_NE(coin.texture(), skin.texture());
}

// The atlas index is a .json file like any data: listed as data, loadable as an atlas.
TEST(UiContent, AtlasIndexIsListedAsDataAndLoadsAsAnAtlas) {
  UiEngine ue(720, 1280, true);
  Resources& r = ue.engine.Get<Resources>();
  bool listed = false;
  // Resource paths have no extension, so another file beside the index could share "UI/Atlas"; the
  // extension check picks out the index itself.
  for (auto& e : r.List())
    if (e.path == "UI/Atlas" && e.file.extension() == ".json") {
      EXPECT_EQ(e.kind, "JsonAsset");
      listed = true;
    }
  EXPECT_TRUE(listed);
  auto atlas = r.Load<SpriteAtlas>("UI/Atlas");
  ASSERT_TRUE(atlas);
  EXPECT_EQ(atlas->sprites().size(), 4u);
  // The same path loads as either type: the kind shown in the list does not limit what it can be
  // loaded as.
  EXPECT_TRUE(r.Load<JsonAsset>("UI/Atlas"));
}

// A point of a widget given in half sizes from its centre: within 1 it is on the widget.
TEST(UiButton, APointInHalfSizesFromTheCentreLandsOnTheWidgetOnlyWithinOne) {
  MenuScene m;
  const Vec2 centre = *ScreenCenterOf(m.ue.engine, "Canvas/Play");
  const Vec2 corner = *engine::ScreenPointOf(m.ue.engine, "Canvas/Play", {1, 1});
  EXPECT_EQ(*engine::ScreenPointOf(m.ue.engine, "Canvas/Play", {0, 0}), centre);
  // The offset {1, 1} is half the width and half the height, 100 by 40 before scaling. The canvas
  // scale multiplies both and cancels out, leaving 2.5 on any screen size.
  EXPECT_NEAR((corner.x - centre.x) / (corner.y - centre.y), 200.0f / 80.0f, 1e-3f) << "the button is 200 x 80";
  EXPECT_GT(corner.x, centre.x);
  // Play shrinks to 0.9 while pressed: a release beyond that misses it.
  struct Case {
    Vec2 offset;
    bool hits;
  } cases[] = {{{0.8f, 0.8f}, true}, {{-0.8f, 0.5f}, true}, {{1.2f, 0}, false}, {{0, -1.3f}, false}};
  // A hit adds Play's 2 and a miss adds nothing, so the expected count goes 2, 4, 4, 4. The offset
  // 0.8 still hits on release because it is inside the shrunken 0.9.
  int expected = 0;
  for (const Case& c : cases) {
    engine::testing::Click(m.ue.engine, *engine::ScreenPointOf(m.ue.engine, "Canvas/Play", c.offset));
    expected += c.hits ? 2 : 0;
    EXPECT_EQ(m.counter->count, expected) << c.offset.x << ", " << c.offset.y;
  }
  // A path that matches no widget gives an empty result, not a point.
  EXPECT_FALSE(engine::ScreenPointOf(m.ue.engine, "Canvas/Nothing", {0, 0}));
}

}  // namespace
}  // namespace engine::uitest
