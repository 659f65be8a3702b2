/*
 * Runs the transform, object, list, UI and tween helpers against a real engine scene. Each test
 * that needs a scene builds its own harness on an empty one, creates objects there, calls a
 * helper, then reads the state back at once or after stepping the engine. Tables of cases cover
 * search order, activation and tweens; the tween rows are shared by two tests, one for values and
 * one for lifetime. Time moves only through the harness or a tween's Goto, so mid-tween values can
 * be checked against exact numbers.
 */
#include <gtest/gtest.h>

#include "game/flow/tests/flow_fixture.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/content/resources.h"
#include "engine/testing/harness.h"
#include "engine/tween/ease.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/base/better_list.h"
#include "game/base/extensions.h"
#include "game/base/tween_extension.h"
#include "game/lockup.h"

using namespace lockup;
using lockup::testing::EmptyScene;
using engine::SceneObject;
using engine::Transform;
using engine::Tween;
using engine::Vec2;
using engine::Vec3;
using engine::testing::Harness;

namespace {

// The id lets a search test tell which of several identical components was returned.
struct Marker : engine::Component {
  LOCKUP_COMPONENT(Marker)
 public:
  int id = 0;
};

// Builds a tree from (parent label, name, label) rows; "" as parent is the root.
struct Tree {
  // Names may repeat within a tree, as the search cases need, so the label is what identifies a
  // node and what later rows give as their parent.
  struct Node {
    std::string parent, name, label;
  };
  Tree(engine::Scene& scene, const std::vector<Node>& nodes) {
    objects[""] = &scene.CreateObject("root");
    for (const Node& n : nodes) {
      // A parent's row must come before its children's rows: at() throws for a label not yet
      // created.
      SceneObject& o = scene.CreateObject(n.name, &objects.at(n.parent)->transform());
      objects[n.label] = &o;
      labels[&o.transform()] = n.label;
    }
  }
  Transform& root() { return objects.at("")->transform(); }
  // The root is not entered in labels, so a search that returned the root itself would throw here
  // rather than compare as a wrong label.
  std::string LabelOf(Transform* t) const { return t ? labels.at(t) : "none"; }
  std::map<std::string, SceneObject*> objects;
  std::map<Transform*, std::string> labels;
};

// The tolerance absorbs the rounding that rotations and parent scales bring in.
void ExpectVec(const Vec3& got, const Vec3& want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
  EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

}  // namespace

// The search tries the name or path from the object itself first, then repeats this in each child
// in order. In the depth-first case neither A nor B is called X, so it enters A, then A1, and
// returns "deep" before it looks inside B.
TEST(TransformExtension, FindInChlidrenSearchOrder) {
  struct Case {
    const char* what;
    std::vector<Tree::Node> nodes;
    const char* name;
    const char* want;
  };
  const Case cases[] = {
      {"a direct child wins over a grandchild met earlier",
       {{"", "A", "A"}, {"A", "X", "grandchild"}, {"", "X", "direct"}}, "X", "direct"},
      {"a grandchild when no direct child has the name", {{"", "A", "A"}, {"A", "X", "grandchild"}}, "X",
       "grandchild"},
      {"depth first: the first child's whole subtree before the next child",
       {{"", "A", "A"}, {"A", "A1", "A1"}, {"A1", "X", "deep"}, {"", "B", "B"}, {"B", "X", "shallow"}}, "X", "deep"},
      {"a child's own children before its grandchildren",
       {{"", "A", "A"}, {"A", "A1", "A1"}, {"A1", "X", "deep"}, {"A", "X", "second"}}, "X", "second"},
      {"a path from the object", {{"", "a", "a"}, {"a", "b", "b"}, {"", "b", "other b"}}, "a/b", "b"},
      {"a path found below a child", {{"", "P", "P"}, {"P", "a", "a"}, {"a", "b", "b"}}, "a/b", "b"},
      {"a path whose first step exists but second does not", {{"", "a", "a"}, {"a", "c", "c"}}, "a/b", "none"},
      {"nothing matches", {{"", "A", "A"}, {"A", "B", "B"}}, "X", "none"},
  };
  Harness h(Definition(), EmptyScene());
  for (const Case& c : cases) {
    // Every case gets a root of its own in the shared scene, so nodes left from earlier cases are
    // outside the searched subtree.
    Tree tree(h.scene(), c.nodes);
    EXPECT_EQ(tree.LabelOf(TransformExtension::FindInChlidren(tree.root(), c.name)), c.want) << c.what;
  }
}

TEST(TransformExtension, SingleAxisSettersKeepTheOthers) {
  Harness h(Definition(), EmptyScene());
  Transform& t = h.scene().CreateObject("t").transform();
  // Each setter returns the transform it was given, which is what lets the calls nest. The
  // innermost runs first: (1, 2, 3), then x becomes 7, y 8 and z 9.
  TransformExtension::SetLocalPosZ(TransformExtension::SetLocalPosY(
                                       TransformExtension::SetLocalPosX(TransformExtension::SetLocalPos(t, {1, 2, 3}), 7),
                                       8),
                                   9);
  ExpectVec(t.localPosition(), {7, 8, 9}, "local position");
  TransformExtension::SetLocalPosY(t, -1);
  ExpectVec(t.localPosition(), {7, -1, 9}, "only y changed");
  ExpectVec(TransformExtension::SetScale(t, 2.5f).localScale(), {2.5f, 2.5f, 2.5f}, "uniform scale");

  auto& rect = *h.scene().CreateObject("r").AddComponent<engine::RectTransform>();
  TransformExtension::SetAnchoredPosY(TransformExtension::SetAnchoredPos(rect, {10, 20}), 30);
  EXPECT_EQ(rect.anchoredPosition, Vec2(10, 30));
  TransformExtension::SetAnchoredPosX(rect, -5);
  EXPECT_EQ(rect.anchoredPosition, Vec2(-5, 30));
}

TEST(TransformExtension, SetParentAndResetAndReset) {
  Harness h(Definition(), EmptyScene());
  Transform& parent = h.scene().CreateObject("parent").transform();
  // The parent is moved, turned and scaled so that local and world values differ; with a plain
  // parent, a reset of the world values would pass as well.
  parent.SetPosition({10, 0, 0});
  parent.SetEulerAngles({0, 90, 0});
  parent.SetLocalScale(Vec3(2));
  Transform& t = h.scene().CreateObject("t").transform();
  t.SetPosition({1, 2, 3});
  t.SetEulerAngles({30, 40, 50});
  t.SetLocalScale(Vec3(3));

  TransformExtension::SetParentAndReset(t, &parent);
  EXPECT_EQ(t.parent(), &parent);
  ExpectVec(t.localPosition(), Vec3(0), "local position");
  ExpectVec(t.localEulerAngles(), Vec3(0), "local rotation");
  ExpectVec(t.localScale(), Vec3(1), "local scale");
  // With zero local values the object takes over the parent's place and scale: world x is 10 and
  // the overall scale is 2.
  ExpectVec(t.position(), {10, 0, 0}, "sits on the parent");
  ExpectVec(t.lossyScale(), Vec3(2), "the parent's scale");

  // Reset leaves the parent and places the object at the world origin, unturned.
  t.SetLocalPosition({4, 5, 6});
  t.SetLocalScale(Vec3(0.5f));
  TransformExtension::Reset(t);
  EXPECT_EQ(t.parent(), nullptr);
  ExpectVec(t.position(), Vec3(0), "world position");
  EXPECT_NEAR(engine::math::Angle(t.rotation(), engine::math::Identity()), 0, 1e-3f);
  ExpectVec(t.localScale(), Vec3(1), "local scale");

  // A parent below the object would make a cycle: refused with a warning, the locals still reset.
  TransformExtension::SetParentAndReset(t, &parent);
  // A scale other than 1 makes the reset visible even though the new parent is refused. Clearing
  // the log next ensures that the warning found comes from this call.
  parent.SetLocalScale(Vec3(4));
  h.ClearLog();
  TransformExtension::SetParentAndReset(parent, &t);
  EXPECT_EQ(parent.parent(), nullptr);
  EXPECT_TRUE(h.LogContains("cannot go under", engine::LogLevel::Warning));
  ExpectVec(parent.localScale(), Vec3(1), "reset anyway");

  // The object form also switches the object on.
  SceneObject& o = h.scene().CreateObject("o", &parent);
  o.transform().SetLocalPosition({1, 1, 1});
  o.SetActive(false);
  SceneObjectExtension::Reset(o);
  EXPECT_TRUE(o.activeSelf());
  EXPECT_EQ(o.transform().parent(), nullptr);
  ExpectVec(o.transform().position(), Vec3(0), "object reset");
}

// Active compares the request with the effective state, which needs both the object's own flag and
// its parents', and writes the own flag only when they differ. In the first case the object is
// already off through its parent, so asking for off leaves its own flag on.
TEST(SceneObjectExtension, ActiveFollowsEffectiveActivity) {
  struct Case {
    bool parentOn, selfOn, request, wantSelf;
  };
  const Case cases[] = {
      {false, true, false, true},  // already off through the parent: left as it is
      {true, true, false, false},
      {false, false, true, true},  // own flag on, still off through the parent
      {true, false, true, true},
      {true, true, true, true},
      {true, false, false, false},
  };
  Harness h(Definition(), EmptyScene());
  for (const Case& c : cases) {
    SceneObject& parent = h.scene().CreateObject("p");
    SceneObject& o = h.scene().CreateObject("o", &parent.transform());
    o.SetActive(c.selfOn);
    parent.SetActive(c.parentOn);
    EXPECT_EQ(&SceneObjectExtension::Active(o, c.request), &o);
    EXPECT_EQ(o.activeSelf(), c.wantSelf) << "parent " << c.parentOn << " self " << c.selfOn << " asked "
                                          << c.request;
    // The parent's flag must not change, even when the object cannot become visible without it.
    EXPECT_EQ(parent.activeSelf(), c.parentOn);
  }
}

TEST(ComponentExtension, ActivationOfObjectsAndLists) {
  Harness h(Definition(), EmptyScene());
  SceneObject& parent = h.scene().CreateObject("p");
  Marker* a = h.scene().CreateObject("a", &parent.transform()).AddComponent<Marker>();
  Marker* b = h.scene().CreateObject("b").AddComponent<Marker>();
  Marker* gone = h.scene().CreateObject("gone").AddComponent<Marker>();
  // A null entry and a component whose object is destroyed before the call are both in the list;
  // the helper has to pass over them and still reach b.
  std::vector<engine::Ref<Marker>> list{a, nullptr, b, gone};
  h.scene().Destroy(&gone->object());
  h.Step();

  IListExtension::ActiveGOs(list, false);
  EXPECT_FALSE(a->object().activeSelf());
  EXPECT_FALSE(b->object().activeSelf());
  EXPECT_FALSE(ComponentExtension::IsGOActive(*a));

  parent.SetActive(false);
  // ActiveGO sets the object's own flag while IsGOActive reads the effective state, so with the
  // parent off the first succeeds and the second still answers false.
  EXPECT_EQ(&ComponentExtension::ActiveGO(*a, true), a);
  EXPECT_TRUE(a->object().activeSelf());
  EXPECT_FALSE(ComponentExtension::IsGOActive(*a)) << "still off through its parent";
  parent.SetActive(true);
  EXPECT_TRUE(ComponentExtension::IsGOActive(*a));

  // The same pass over a list of plain object pointers, again with a null. b is still off from the
  // first call, so finding it on shows that the null did not stop the loop.
  std::vector<SceneObject*> objects{&a->object(), nullptr, &b->object()};
  IListExtension::Active(objects, true);
  EXPECT_TRUE(b->object().activeSelf());
}

TEST(ComponentExtension, GetComponentInChildLooksOnlyAtDirectChildren) {
  Harness h(Definition(), EmptyScene());
  SceneObject& root = h.scene().CreateObject("root");
  root.AddComponent<Marker>()->id = 1;  // its own is not searched
  SceneObject& first = h.scene().CreateObject("first", &root.transform());
  h.scene().CreateObject("deep", &first.transform()).AddComponent<Marker>()->id = 2;  // too deep
  SceneObject& plain = h.scene().CreateObject("plain", &root.transform());
  h.scene().CreateObject("second", &root.transform()).AddComponent<Marker>()->id = 3;
  h.scene().CreateObject("third", &root.transform()).AddComponent<Marker>()->id = 4;

  // Children are checked in order without going deeper: first has no marker itself, plain has
  // none, second has id 3, and third is never reached.
  Marker* found = ComponentExtension::GetComponentInChild<Marker>(*root.GetComponent<Marker>());
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->id, 3);

  // Only a grandchild has one.
  Marker* own = first.AddComponent<Marker>();
  // The component now on first is the starting point and is not counted, so its child's marker
  // with id 2 is returned.
  EXPECT_EQ(ComponentExtension::GetComponentInChild<Marker>(*own)->id, 2);
  Marker* lonely = plain.AddComponent<Marker>();
  // plain has no children, so its own new marker does not count as a result.
  EXPECT_EQ(ComponentExtension::GetComponentInChild<Marker>(*lonely), nullptr);
}

TEST(IListExtension, ListHelpers) {
  BetterList<int> ints;
  for (int v : {4, 9, 4}) ints.Add(v);
  ASSERT_GT(ints.buffer.size(), size_t(ints.size));  // spare slots must not count
  EXPECT_EQ(IListExtension::GetIndex(ints, 4), 0);
  EXPECT_EQ(IListExtension::GetIndex(ints, 9), 1);
  EXPECT_EQ(IListExtension::GetIndex(ints, 0), -1);
  EXPECT_EQ(IListExtension::LastElement(ints), 4);
  // LastElement returns a reference, so the assignment writes into the list and 4, 9, 4 becomes 4,
  // 9, 7. It goes by the list's size, not by its larger buffer.
  IListExtension::LastElement(ints) = 7;
  EXPECT_EQ(ints[2], 7);
  EXPECT_EQ(IListExtension::Jion(ints, ", "), "4, 9, 7");
  EXPECT_EQ(IListExtension::Jion(BetterList<int>{}, ","), "");
  EXPECT_EQ(IListExtension::Jion(std::vector<std::string>{"a"}, "--"), "a");

  std::vector<float> floats{0.5f, 0.25f, 2};
  EXPECT_FLOAT_EQ(IListExtension::Sum(floats), 2.75f);
  EXPECT_FLOAT_EQ(IListExtension::Sum(std::vector<float>{}), 0);
  std::vector<int> empty;
  // With no last element to refer to, the call throws instead of returning a reference.
  EXPECT_THROW(IListExtension::LastElement(empty), std::out_of_range);
}

TEST(UIExtension, SettersReturnTheWidget) {
  Harness h(Definition(), EmptyScene());
  SceneObject& o = h.scene().CreateObject("label");
  o.AddComponent<engine::RectTransform>();
  auto& label = *o.AddComponent<engine::Text>();
  label.color = {0.1f, 0.2f, 0.3f, 1};
  // SetAlpha replaces alpha and keeps red, green and blue, while SetColor below replaces all four.
  engine::Text& same = UIExtension::SetAlpha(label, 0.25f);
  EXPECT_EQ(&same, &label);
  EXPECT_EQ(label.color, engine::Color(0.1f, 0.2f, 0.3f, 0.25f));
  UIExtension::SetColor(label, engine::Color(1, 0, 0, 0.5f));
  EXPECT_EQ(label.color, engine::Color(1, 0, 0, 0.5f));
  EXPECT_EQ(TextExtension::SetText(label, 42).text, "42");
  EXPECT_EQ(TextExtension::SetText(label, std::string("Level 3")).text, "Level 3");
}

TEST(Tools, LoadResIsNeverCachedAndInstantiateCopies) {
  Harness h(Definition(), EmptyScene());
  auto& resources = h.engine().Get<engine::Resources>();
  const size_t before = resources.loadCount();
  // The parts are joined to "Data/Skin", the same path as in the next call. The two results are
  // still different objects, and the load count rises by two.
  auto a = Tools::LoadRes<engine::TextAsset>("Data/", "Sk", "in");
  auto b = Tools::LoadRes<engine::TextAsset>("Data/Skin");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b) << "each call loads again";
  EXPECT_EQ(resources.loadCount(), before + 2);
  // The number is joined into the path too, giving "Data/Missing3"; a path with nothing behind it
  // yields null.
  EXPECT_EQ(Tools::LoadRes<engine::TextAsset>("Data/", "Missing", 3), nullptr);

  SceneObject& original = h.scene().CreateObject("crate");
  h.scene().CreateObject("lid", &original.transform());
  SceneObject* copy = Tools::Instantiate(&original, {1, 2, 3}, engine::math::Identity());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, &original);
  // The copy brings its children along, so the lid is found under it as well.
  EXPECT_NE(copy->FindChild("lid"), nullptr);
  ExpectVec(copy->transform().position(), {1, 2, 3}, "placed");
  h.ClearLog();
  // The cast selects the template overload, which answers a null template with an error in the log
  // and a null result.
  EXPECT_EQ(Tools::Instantiate(static_cast<const engine::Template*>(nullptr)), nullptr);
  EXPECT_TRUE(h.LogContains("template is missing", engine::LogLevel::Error));
}

namespace {

// An object carrying everything the tween shortcuts move.
struct Widget {
  // The scene owns the object and its components; this struct only points at them. Leaving a scope
  // therefore does not remove the widget from the scene.
  explicit Widget(engine::Scene& scene) : object(scene.CreateObject("widget")) {
    rect = object.AddComponent<engine::RectTransform>();
    image = object.AddComponent<engine::Image>();
  }
  SceneObject& object;
  engine::RectTransform* rect;
  engine::Image* image;
};

// One shortcut under test: make starts it, and read picks the single number that is followed from
// start to end. tied tells whether the tween is bound to the object, so that killing by object
// finds it.
struct TweenRow {
  const char* name;
  std::function<Tween(Widget&)> make;
  std::function<float(Widget&)> read;
  float start, end;
  engine::Ease ease;
  bool tied;
};

std::vector<TweenRow> TweenRows() {
  using engine::Ease;
  // Taken from the engine when the table is built, so rows without an easing of their own follow
  // the current default.
  const Ease byDefault = engine::Tweens::defaults().ease;
  // Every row lasts one second, so a time given to Goto is also the share of the way. The vector
  // rows read one component with its own range, such as z from 3 to 6.
  return {
      {"DOScaleNew float", [](Widget& w) { return TweenExtension::DOScaleNew(w.object.transform(), 0.2f, 2, 1); },
       [](Widget& w) { return w.object.transform().localScale().y; }, 0.2f, 2, byDefault, true},
      {"DOScaleNew Vec3",
       [](Widget& w) { return TweenExtension::DOScaleNew(w.object.transform(), Vec3(1, 2, 3), Vec3(4, 5, 6), 1); },
       [](Widget& w) { return w.object.transform().localScale().z; }, 3, 6, byDefault, true},
      {"DOScaleBig", [](Widget& w) { return TweenExtension::DOScaleBig(w.object.transform(), 1); },
       [](Widget& w) { return w.object.transform().localScale().x; }, 0.5f, 1, Ease::OutBack, true},
      {"DOLocalMoveXNew", [](Widget& w) { return TweenExtension::DOLocalMoveXNew(w.object.transform(), -100, 50, 1); },
       [](Widget& w) { return w.object.transform().localPosition().x; }, -100, 50, byDefault, false},
      {"DOAnchorPosNew", [](Widget& w) { return TweenExtension::DOAnchorPosNew(*w.rect, {10, 20}, {30, 40}, 1); },
       [](Widget& w) { return w.rect->anchoredPosition.y; }, 20, 40, byDefault, true},
      {"DOAnchorPosXNew", [](Widget& w) { return TweenExtension::DOAnchorPosXNew(*w.rect, 5, 15, 1); },
       [](Widget& w) { return w.rect->anchoredPosition.x; }, 5, 15, byDefault, false},
      {"DoAlpha", [](Widget& w) { return TweenExtension::DoAlpha(*w.image, 0.2f, 0.9f, 1); },
       [](Widget& w) { return w.image->color.a; }, 0.2f, 0.9f, byDefault, true},
      {"DOFill", [](Widget& w) { return TweenExtension::DOFill(*w.image, 0.1f, 0.6f, 1); },
       [](Widget& w) { return w.image->fillAmount; }, 0.1f, 0.6f, Ease::Linear, true},
  };
}

}  // namespace

TEST(TweenExtension, StartStatesEasingsAndEnds) {
  Harness h(Definition(), EmptyScene());
  for (const TweenRow& row : TweenRows()) {
    Widget w(h.scene());
    // These values match no row's start, so the check right after make passes only if the shortcut
    // itself wrote the start state.
    w.rect->anchoredPosition = {-7, -8};
    w.image->color.a = 0.7f;
    w.image->fillAmount = 0.95f;
    Tween t = row.make(w);
    EXPECT_FLOAT_EQ(row.read(w), row.start) << row.name << ": start state at once";
    t.Goto(0.3f);
    // For DOFill, which is linear, 0.3 s gives 0.1 + 0.5 * 0.3 = 0.25. Other rows pass 0.3 through
    // their easing first.
    const float want = row.start + (row.end - row.start) * engine::ApplyEase(row.ease, 0.3f);
    EXPECT_NEAR(row.read(w), want, 1e-4f) << row.name << ": easing";
    t.Play();
    // Longer than the whole second, so the tween is past its end however the steps fall.
    h.Advance(1.1);
    EXPECT_FLOAT_EQ(row.read(w), row.end) << row.name << ": end";
    EXPECT_FALSE(t.IsActive()) << row.name;
  }
  // The single-axis shortcuts leave the other axis alone.
  Widget w(h.scene());
  w.rect->SetAnchoredPosition({1, 2});
  TweenExtension::DOAnchorPosXNew(*w.rect, 5, 15, 0.5f);
  Transform& plain = h.scene().CreateObject("plain").transform();
  plain.SetLocalPosition({0, 3, 4});
  TweenExtension::DOLocalMoveXNew(plain, 1, 2, 0.5f);
  h.Advance(0.6);
  EXPECT_EQ(w.rect->anchoredPosition, Vec2(15, 2));
  // x ends at 2, while y and z keep the 3 and 4 set beforehand.
  ExpectVec(plain.localPosition(), {2, 3, 4}, "local move x");
}

TEST(TweenExtension, DOScaleBigOvershootsOnTheWay) {
  Harness h(Definition(), EmptyScene());
  Transform& t = h.scene().CreateObject("pop").transform();
  t.SetLocalScale(Vec3(3));
  TweenExtension::DOScaleBig(t, 0.5f);
  ExpectVec(t.localScale(), Vec3(0.5f), "at once");
  float highest = 0;
  for (int i = 0; i < 40; ++i) {
    h.Step();
    highest = std::max(highest, t.localScale().x);
  }
  // The way is 0.5 long, from 0.5 to 1, so a peak about 10% past the end is near 1.05. The limit
  // of 1.03 leaves room for steps that miss the exact peak.
  EXPECT_GT(highest, 1.03f);  // OutBack peaks about 10% of the way past the end
  ExpectVec(t.localScale(), Vec3(1), "settles");
}

TEST(TweenExtension, TiedTweensGoWithTheirObject) {
  Harness h(Definition(), EmptyScene());
  for (const TweenRow& row : TweenRows()) {
    {
      Widget w(h.scene());
      // This half runs for tied and untied rows alike: a tween must end once its target is
      // destroyed, even when it was never bound to the object.
      Tween t = row.make(w);
      h.Step();
      h.scene().Destroy(&w.object);
      h.Step(2);
      EXPECT_FALSE(t.IsActive()) << row.name << ": dies with the object";
    }
    if (row.tied) {
      Widget w(h.scene());
      Tween t = row.make(w);
      // Only tied rows are killed through their object; the others are not found that way, so they
      // skip this half.
      EXPECT_GE(engine::Tweens::Kill(&w.object), 1) << row.name;
      EXPECT_FALSE(t.IsActive()) << row.name << ": bound to the object";
    }
  }
  // Labels too, and their text is not touched after the kill.
  SceneObject& o = h.scene().CreateObject("label");
  o.AddComponent<engine::RectTransform>();
  auto& label = *o.AddComponent<engine::Text>();
  Tween number = TweenExtension::DoNumber(label, 0, 100, 1);
  Tween text = TweenExtension::DoText(label, "hello", 1);
  h.Step(3);
  // Both tweens write to the same label and both are bound to its object, so one call stops two.
  EXPECT_EQ(engine::Tweens::Kill(&o), 2);
  // Taken after the kill, so any change over the next ten steps would come from a tween that is
  // still running.
  const std::string shown = label.text;
  h.Step(10);
  EXPECT_EQ(label.text, shown);
  EXPECT_FALSE(number.IsActive() || text.IsActive());
}

TEST(TweenExtension, DoNumberCountsInWholeSteps) {
  Harness h(Definition(), EmptyScene());
  SceneObject& o = h.scene().CreateObject("score");
  o.AddComponent<engine::RectTransform>();
  auto& label = *o.AddComponent<engine::Text>();
  label.text = "before";
  Tween t = TweenExtension::DoNumber(label, 10, 110, 1);
  // Unlike the shortcuts that set their start state at once, this one leaves the old text until it
  // is updated.
  EXPECT_EQ(label.text, "before") << "nothing is shown before the first update";
  t.Goto(0.25f);
  // 10 + 100 * 0.25 = 35, which an eased tween would miss.
  EXPECT_EQ(label.text, "35") << "linear";
  t.Restart();
  std::vector<int> seen;
  for (int i = 0; i < 70; ++i) {
    h.Step();
    ASSERT_FALSE(label.text.empty());
    size_t used = 0;
    // stoi stops at the first character that is not part of the number, so for "12.5" it would use
    // 2 of 4 characters. Comparing used with the length rejects such text.
    const int v = std::stoi(label.text, &used);
    ASSERT_EQ(used, label.text.size()) << "a whole number: " << label.text;
    seen.push_back(v);
  }
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_LE(seen[i - 1], seen[i]);
  EXPECT_GE(seen.front(), 10);
  EXPECT_EQ(seen.back(), 110);

  Tween down = TweenExtension::DoNumber(label, 5, -5, 1);
  down.Goto(0.5f);
  // Counting down across zero: halfway from 5 to -5 is 0, and the end below carries a minus sign.
  EXPECT_EQ(label.text, "0");
  down.Play();
  h.Advance(1.1);
  EXPECT_EQ(label.text, "-5");
}

// The number of characters shown is the share times the length, with halves going to the even
// number. For "abcd" at 0.2 that is 0.8, which rounds to 1 and shows "a". "añb€" has 4 characters
// in 7 bytes, so 0.75 shows 3 characters and none is cut in the middle.
TEST(TweenExtension, DoTextTypesRoundedShares) {
  struct Case {
    const char* text;
    float p;
    const char* want;
  };
  const Case cases[] = {
      {"abcd", 0, ""},        {"abcd", 0.375f, "ab"},  // 1.5 rounds to 2
      {"abcd", 0.625f, "ab"},                          // 2.5 rounds to 2
      {"abcd", 0.875f, "abcd"},                        // 3.5 rounds to 4
      {"abcd", 0.2f, "a"},    {"abcd", 1, "abcd"},
      {"añb€", 0.5f, "añ"},   // characters, not bytes
      {"añb€", 0.75f, "añb"}, {"", 0.5f, ""},
  };
  Harness h(Definition(), EmptyScene());
  SceneObject& o = h.scene().CreateObject("story");
  o.AddComponent<engine::RectTransform>();
  auto& label = *o.AddComponent<engine::Text>();
  for (const Case& c : cases) {
    label.text = "old";
    Tween t = TweenExtension::DoText(label, c.text, 2);
    EXPECT_EQ(label.text, "old");
    // The tween lasts 2 seconds and Goto takes a time, so the share is doubled.
    t.Goto(c.p * 2);
    EXPECT_EQ(label.text, c.want) << c.text << " at " << c.p;
    // Every case uses the same label, so the old tween must be gone before the next one writes to
    // it.
    t.Kill();
  }
  label.text.clear();
  TweenExtension::DoText(label, "typed", 0.5f);
  h.Advance(0.6);
  EXPECT_EQ(label.text, "typed");
}

TEST(TweenExtension, SetYoyo) {
  struct Case {
    int loops;
    bool forever;
  };
  const Case cases[] = {{-1, true}, {2, false}, {3, false}};
  Harness h(Definition(), EmptyScene());
  for (const Case& c : cases) {
    Transform& t = h.scene().CreateObject("swing").transform();
    // Without a count SetYoyo loops forever, which shows as -1. It also replaces the default
    // easing with InOutQuad.
    Tween tw = c.loops < 0 ? TweenExtension::SetYoyo(TweenExtension::DOScaleNew(t, 0, 1, 1))
                           : TweenExtension::SetYoyo(TweenExtension::DOScaleNew(t, 0, 1, 1), c.loops);
    EXPECT_EQ(tw.loops(), c.loops);
    tw.Goto(0.25f);
    EXPECT_NEAR(t.localScale().x, engine::ApplyEase(engine::Ease::InOutQuad, 0.25f), 1e-5f) << "InOutQuad";
    // A quarter into the second loop, on the way back, the position is 0.75. InOutQuad gives 0.125
    // at 0.25 and 0.875 at 0.75.
    tw.Goto(1.25f);
    EXPECT_NEAR(t.localScale().x, engine::ApplyEase(engine::Ease::InOutQuad, 0.75f), 1e-5f) << "coming back";
    tw.Restart();
    // Long enough for two or three loops of one second to finish, so only the endless tween is
    // still active.
    h.Advance(10.2);
    EXPECT_EQ(tw.IsActive(), c.forever) << c.loops;
    // Even loops end where they started, odd ones at the far end; endless ones keep swinging.
    if (!c.forever) {
      EXPECT_FLOAT_EQ(t.localScale().x, c.loops % 2 == 0 ? 0.0f : 1.0f);
    }
    tw.Kill();
  }
}

TEST(Tools, KillTweensStopsWithoutCompleting) {
  Harness h(Definition(), EmptyScene());
  Transform& t = h.scene().CreateObject("t").transform();
  Transform& other = h.scene().CreateObject("other").transform();
  int completed = 0;
  Tools::KillTweens(nullptr);
  Tools::KillTweens(std::vector<Tween>{});
  Tween dead = TweenExtension::DOScaleNew(t, 0, 1, 1);
  dead.Kill();
  // The list mixes a running tween, an empty handle and one that is already dead; KillTweens must
  // cope with all three, and above with a null pointer and an empty list.
  std::vector<Tween> tweens{TweenExtension::DOScaleNew(t, 0, 1, 1).OnComplete([&] { ++completed; }), Tween(), dead};
  Tween kept = TweenExtension::DOScaleNew(other, 0, 1, 1);
  h.Step(6);
  // Six steps leave the scale partway. Jumping to the end or moving on after the kill would change
  // this value.
  const float where = t.localScale().x;
  Tools::KillTweens(&tweens);
  EXPECT_FALSE(tweens[0].IsActive());
  EXPECT_TRUE(kept.IsActive());
  // Enough time for the killed tween to have finished: its callback stays silent and its scale
  // stands still, while the tween on the other object, not in the list, reaches 1.
  h.Advance(1.2);
  EXPECT_EQ(completed, 0);
  EXPECT_FLOAT_EQ(t.localScale().x, where);
  EXPECT_FLOAT_EQ(other.localScale().x, 1);
}
