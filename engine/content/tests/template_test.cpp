/*
 * Builds small templates and scenes as JSON in a temporary folder, loads them through a
 * ContentEngine rooted there, and checks either the objects that come out or the exact errors.
 * Sound content mostly goes through Instantiate, and the test then follows names, fields and
 * references in the live copy. Faulty content goes through CheckTemplate, which returns its
 * messages as a list, so tests compare both the text and the number of messages. Component types
 * and layer names that content mentions have to be registered before it is built, because names
 * are looked up during the build.
 */
#include "fixtures.h"

#include "engine/content/scene_manager.h"
#include "engine/core/layers.h"

using namespace engine;
using namespace engine::testing;

namespace {
// Reference paths count from the template's root, whichever object holds them: the "" on Body's
// component means Guard, not Body. A path can fill an object field (target) or a component field
// (peer, peers). Head starts inactive so that tests can see the flag both kept and overridden.
const char* kGuard = R"({
  "name": "Guard", "tag": "Enemy", "layer": 8, "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2,
  "components": [ { "type": "Sample", "count": 3, "target": {"ref": "Body/Head"},
                    "peer": {"ref": "Body"}, "peers": [{"ref": ""}, {"ref": "Body"}] } ],
  "children": [
    { "name": "Body", "components": [ { "type": "Sample", "label": "body", "target": {"ref": ""} } ],
      "children": [ { "name": "Head", "active": false } ] }
  ]
})";
// Looks for a part of a message, since messages may begin with the path of a temporary folder. It
// does not tell how many messages match, so callers also compare the size of the list.
bool HasError(const std::vector<std::string>& errors, const std::string& part) {
  for (auto& e : errors)
    if (e.find(part) != std::string::npos) return true;
  return false;
}
}  // namespace

TEST(Template, InstanceHasFieldsPlacementAndReferencesIntoItself) {
  TempDir dir;
  dir.Write("Actors/Guard.template.json", kGuard);
  ContentEngine ce(dir.path());
  auto tpl = ce.resources().Load<Template>("Actors/Guard");
  ASSERT_TRUE(tpl);
  // Two copies of one loaded template, so that the checks below can tell a reference bound within
  // its own copy from one that points into the other.
  SceneObject* a = Instantiate(ce.engine.scene(), *tpl);
  SceneObject* b = Instantiate(ce.engine.scene(), *tpl);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->tag(), "Enemy");
  EXPECT_EQ(a->layer(), 8);
  EXPECT_EQ(a->transform().localPosition(), Vec3(1, 2, 3));
  // A single number as scale sets all three axes, so 2 becomes (2, 2, 2).
  EXPECT_EQ(a->transform().localScale(), Vec3(2));
  auto* s = a->GetComponent<Sample>();
  EXPECT_EQ(s->count, 3);
  SceneObject* head = a->FindChild("Body/Head");
  ASSERT_NE(head, nullptr);
  EXPECT_FALSE(head->activeSelf());
  EXPECT_EQ(s->target.get(), head) << "references point into their own instance";
  EXPECT_EQ(s->peer.get(), a->FindChild("Body")->GetComponent<Sample>());
  ASSERT_EQ(s->peers.size(), 2u);
  // The empty path in a list of components finds the Sample on the root, which is the very
  // component that holds the list.
  EXPECT_EQ(s->peers[0].get(), s);
  EXPECT_EQ(a->FindChild("Body")->GetComponent<Sample>()->target.get(), a);
  EXPECT_NE(b->GetComponent<Sample>()->target.get(), head);
  EXPECT_EQ(b->GetComponent<Sample>()->target.get(), b->FindChild("Body/Head"));
}

// A refers down to its child and B back up to its parent, so no order of waking the two could have
// both references set unless they are all resolved before the first Awake.
TEST(Template, WholeInstanceAwakesBeforeStartsAndReferencesAreSetFirst) {
  TempDir dir;
  dir.Write("T.template.json", R"({"name": "A", "components": [{"type": "Tracker", "other": {"ref": "B"}}],
    "children": [{"name": "B", "components": [{"type": "Tracker", "other": {"ref": ""}}]}]})");
  ContentEngine ce(dir.path());
  std::vector<std::string> log;
  Tracker::log = &log;
  Instantiate(ce.engine.scene(), *ce.resources().Load<Template>("T"));
  // Both Awakes were logged inside Instantiate. The Starts only come with this frame, so without
  // it the log would end after two entries.
  ce.engine.Frame(0.02);
  // The pointer is shared by every Tracker, and log is destroyed before ce, whose scene still
  // holds A and B. It is therefore cleared while log still exists.
  Tracker::log = nullptr;
  EXPECT_EQ(log, (std::vector<std::string>{"A.Awake(other set)", "B.Awake(other set)", "A.Start", "B.Start"}));
}

// One template is placed twice under a parent, each time with its own name and its own changes, to
// show that neither placement affects the other.
TEST(Template, NestedTemplatesKeepTheirOwnReferencesAndTakeOverrides) {
  TempDir dir;
  dir.Write("Props/Key.template.json", R"({"name": "Key", "components": [{"type": "Sample", "target": {"ref": "Glow"}}],
    "children": [{"name": "Glow"}]})");
  dir.Write("Levels/L.template.json", R"({"name": "Level", "children": [
    {"template": "Props/Key", "name": "Key1", "position": [5, 0, 0]},
    {"template": "Props/Key", "name": "Key2", "active": false}]})");
  ContentEngine ce(dir.path());
  SceneObject* level = Instantiate(ce.engine.scene(), *ce.resources().Load<Template>("Levels/L"));
  SceneObject* k1 = level->FindChild("Key1");
  SceneObject* k2 = level->FindChild("Key2");
  ASSERT_TRUE(k1 && k2);
  EXPECT_EQ(k1->transform().localPosition(), Vec3(5, 0, 0));
  // "Glow" is looked up from the Key's own root. Seen from the level's root the same object would
  // be "Key1/Glow", so nested references must not be resolved against the outer template.
  EXPECT_EQ(k1->GetComponent<Sample>()->target.get(), k1->FindChild("Glow"));
  EXPECT_FALSE(k2->activeSelf());
  EXPECT_TRUE(k1->activeInHierarchy());
}

// Each key of "overrides" is a path inside the base, with "" for its root, and the value lists
// only what changes there. Components are matched by type, so a "Sample" entry edits the Sample
// that the base already has.
TEST(Template, AVariantOverridesObjectsAndComponentsInsideItsBaseAndAddsChildren) {
  TempDir dir;
  dir.Write("Actors/Guard.template.json", kGuard);
  dir.Write("Actors/Captain.template.json", R"({"name": "Captain", "template": "Actors/Guard",
    "overrides": {
      "": {"tag": "Boss", "components": [{"type": "Sample", "count": 9}]},
      "Body": {"position": [0, 1, 0], "components": [{"type": "Sample", "target": {"ref": "Body/Hat"}}],
               "children": [{"name": "Hat"}]},
      "Body/Head": {"active": true}
    }})");
  ContentEngine ce(dir.path());
  auto tpl = ce.resources().Load<Template>("Actors/Captain");
  ASSERT_TRUE(tpl);
  auto errors = CheckTemplate(ce.engine, *tpl);
  // The message after << is only evaluated when the expectation fails, so front() is never called
  // on an empty list.
  EXPECT_TRUE(errors.empty()) << errors.front();
  SceneObject* a = Instantiate(ce.engine.scene(), *tpl);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->name(), "Captain");
  EXPECT_EQ(a->tag(), "Boss");
  EXPECT_EQ(a->layer(), 8) << "what the variant leaves alone stays";
  auto* s = a->GetComponent<Sample>();
  // The base says 3 and the override 9, while target, which the override does not mention, must
  // still lead to Head.
  EXPECT_EQ(s->count, 9);
  EXPECT_EQ(s->target.get(), a->FindChild("Body/Head")) << "unchanged fields keep the base's values";
  EXPECT_EQ(a->GetComponents<Sample>().size(), 1u) << "a component is changed, not added";
  SceneObject* body = a->FindChild("Body");
  EXPECT_EQ(body->transform().localPosition(), Vec3(0, 1, 0));
  EXPECT_EQ(body->GetComponent<Sample>()->label, "body");
  // In the base this reference led to the root. Its new goal, Hat, is a child added by the same
  // override, so it can only be resolved once the added children exist.
  EXPECT_EQ(body->GetComponent<Sample>()->target.get(), a->FindChild("Body/Hat"));
  EXPECT_TRUE(a->FindChild("Body/Head")->activeSelf());
}

// Three different faults: a path that the base does not have, a component type missing from an
// existing object, and a key that an override may not change.
TEST(Template, AVariantNamingWhatItsBaseLacksIsAnError) {
  TempDir dir;
  dir.Write("Actors/Guard.template.json", kGuard);
  dir.Write("Actors/Bad.template.json", R"({"name": "Bad", "template": "Actors/Guard",
    "overrides": {"Legs": {"active": false}, "Body": {"components": [{"type": "Tracker"}]},
                  "Body/Head": {"name": "Face"}}})");
  ContentEngine ce(dir.path());
  auto errors = CheckTemplate(ce.engine, *ce.resources().Load<Template>("Actors/Bad"));
  auto has = [&](const std::string& s) { return HasError(errors, s); };
  // The exact count shows that one faulty override does not hide the next, and that none is
  // reported twice.
  EXPECT_EQ(errors.size(), 3u);
  EXPECT_TRUE(has("Bad.template.json: Bad: \"overrides\": the template has no object \"Legs\""));
  EXPECT_TRUE(has("Bad: Body: \"overrides\": the object has no Tracker component to change"));
  EXPECT_TRUE(has("Body/Head: \"overrides\" cannot change \"name\""));
}

// Here the source is a live tree rather than JSON, so references are pointers that must be sorted
// into those inside the copied tree and those outside it.
TEST(Template, CopyOfLiveObjectRemapsInsideAndKeepsOutside) {
  TempDir dir;
  ContentEngine ce(dir.path());
  Scene& scene = ce.engine.scene();
  auto& outside = scene.CreateObject("Outside");
  auto& root = scene.CreateObject("Root");
  auto& child = scene.CreateObject("Child", &root.transform());
  child.transform().SetLocalPosition({0, 1, 0});
  auto* rs = root.AddComponent<Sample>();
  auto* cs = child.AddComponent<Sample>();
  rs->target = &child;
  rs->peer = cs;
  rs->numbers = {1, 2};
  // Outside is not below root, so the copy has to keep this very pointer, unlike the two
  // references set on rs.
  cs->target = &outside;
  cs->SetEnabled(false);
  cs->speed = 4;

  SceneObject* copy = Instantiate(scene, root);
  ASSERT_NE(copy, &root);
  SceneObject* copyChild = copy->FindChild("Child");
  ASSERT_NE(copyChild, nullptr);
  auto* crs = copy->GetComponent<Sample>();
  auto* ccs = copyChild->GetComponent<Sample>();
  EXPECT_EQ(crs->target.get(), copyChild);
  EXPECT_EQ(crs->peer.get(), ccs);
  EXPECT_EQ(crs->numbers, rs->numbers);
  EXPECT_EQ(ccs->target.get(), &outside);
  EXPECT_FALSE(ccs->enabled());
  EXPECT_FLOAT_EQ(ccs->speed, 4);
  EXPECT_EQ(copyChild->transform().localPosition(), Vec3(0, 1, 0));
  // The disabled flag belongs to the child's component alone. The root's copy is enabled and, with
  // Instantiate done, already active.
  EXPECT_TRUE(crs->isActiveAndEnabled());
}

// Puts faults at several depths of one file, to check that a message leads from the file through
// the chain of object names to the component and field.
TEST(Template, ErrorsNameFileObjectComponentAndField) {
  TempDir dir;
  dir.Write("Bad.template.json", R"({"name": "Root", "children": [{"name": "Kid", "components": [
      {"type": "Sample", "count": "x", "colour": 1, "target": {"ref": "Nope"}},
      {"type": "Ghost"}]}], "colour": 3})");
  ContentEngine ce(dir.path());
  auto errors = CheckTemplate(ce.engine, *ce.resources().Load<Template>("Bad"));
  auto has = [&](const std::string& s) { return HasError(errors, s); };
  // One message for each fault: the text in count, the unknown field, the dangling reference, the
  // unknown component type and the unknown key on the root. The check goes on after each of them.
  EXPECT_EQ(errors.size(), 5u);
  EXPECT_TRUE(has("Bad.template.json: Root: Kid: Sample: count: expected an integer"));
  EXPECT_TRUE(has("Root: Kid: Sample: unknown field \"colour\""));
  EXPECT_TRUE(has("Root: Kid: Sample: target: no object at \"Nope\""));
  EXPECT_TRUE(has("Root: Kid: unknown component type \"Ghost\""));
  EXPECT_TRUE(has("Root: unknown object key \"colour\""));
  EXPECT_EQ(ce.engine.scene().objectCount(), 0u) << "checking leaves nothing behind";
}

TEST(Template, InspectSeesTheBuiltTreeWithItsReferencesAndLeavesNothing) {
  TempDir dir;
  dir.Write("T.template.json", R"({"name": "Root", "components": [{"type": "Sample", "target": {"ref": "Kid"}}],
      "children": [{"name": "Kid", "active": false, "components": [{"type": "Sample", "count": 7}]}]})");
  ContentEngine ce(dir.path());
  // Counts the calls, because the expectations inside the callback would pass unnoticed if it
  // never ran.
  int seen = 0;
  auto errors = InspectTemplate(ce.engine, *ce.resources().Load<Template>("T"), [&](const SceneObject& root) {
    ++seen;
    const Sample* s = root.GetComponent<Sample>();
    // ASSERT macros return from the function around them, here only the lambda, which must
    // therefore return void. The test itself goes on after a failure.
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->target);
    EXPECT_EQ(s->target->name(), "Kid");
    // Kid is inactive in the file, yet it is built and can be reached through the reference like
    // any other object.
    EXPECT_EQ(s->target->GetComponent<Sample>()->count, 7);
    // Nothing in the file switches the root or its Sample off, so false here comes from the tree
    // not having been brought alive.
    EXPECT_FALSE(s->isActiveAndEnabled()) << "never brought alive";
  });
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(ce.engine.scene().objectCount(), 0u);
}

TEST(Template, LayersByNumberOrName) {
  TempDir dir;
  dir.Write("L.template.json", R"({"name": "A", "layer": "UI", "children": [
      {"name": "B", "layer": "Preview"}, {"name": "C", "layer": 3}]})");
  dir.Write("Bad.template.json", R"({"name": "A", "layer": "Nowhere"})");
  ContentEngine ce(dir.path());
  auto& names = ce.engine.Get<LayerNames>();
  // Has to come before the template is built, since "Preview" is turned into its number during the
  // build. "UI" needs no such call here and gives layer 5.
  ASSERT_TRUE(names.Set(9, "Preview"));
  EXPECT_FALSE(names.Set(10, "Preview")) << "a name belongs to one layer";
  // Layers run from 0 to 31, so 32 is the first number refused.
  EXPECT_FALSE(names.Set(32, "Far"));
  SceneObject* a = Instantiate(ce.engine.scene(), *ce.resources().Load<Template>("L"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->layer(), 5);
  EXPECT_EQ(a->FindChild("B")->layer(), 9);
  EXPECT_EQ(a->FindChild("C")->layer(), 3);
  // A mask has one bit for each layer: layer 9 gives 1 << 9, which is 512. An unknown name gives
  // 0, a mask that matches no layer.
  EXPECT_EQ(names.Mask("Preview"), 1 << 9);
  EXPECT_EQ(names.Mask("Nowhere"), 0);
  auto errors = CheckTemplate(ce.engine, *ce.resources().Load<Template>("Bad"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Bad.template.json: A: \"layer\" must be an integer 0..31 or a layer's name"),
            std::string::npos) << errors[0];
}

TEST(Template, ACycleOfTemplatesIsReportedOnceAsItsChainOfFiles) {
  TempDir dir;
  // Loop contains itself twice, so the same cycle is met on two branches but may be reported only
  // once.
  dir.Write("Loop.template.json", R"({"name": "L", "children": [{"template": "Loop"}, {"template": "Loop"}]})");
  dir.Write("A.template.json", R"({"name": "A", "children": [{"template": "B"}]})");
  dir.Write("B.template.json", R"({"name": "B", "children": [{"template": "C"}, {"template": "A"}]})");
  dir.Write("C.template.json", R"({"name": "C"})");
  ContentEngine ce(dir.path());
  const std::string a = (dir.path() / "A.template.json").string(), b = (dir.path() / "B.template.json").string();
  const std::string loop = (dir.path() / "Loop.template.json").string();
  auto errors = CheckTemplate(ce.engine, *ce.resources().Load<Template>("Loop"));
  EXPECT_EQ(errors, std::vector<std::string>{"templates form a cycle: " + loop + " -> " + loop});
  // Each file of the cycle tells the same chain, from the same file.
  for (const char* start : {"A", "B"}) {
    SCOPED_TRACE(start);
    // Walking from B would naturally give B -> A -> B. The chain is expected to begin at A all the
    // same, so that reports from different files are equal as text and can be merged.
    errors = CheckTemplate(ce.engine, *ce.resources().Load<Template>(start));
    EXPECT_EQ(errors, std::vector<std::string>{"templates form a cycle: " + a + " -> " + b + " -> " + a});
  }
  // C is used by a file of the cycle but leads to no other template, so it has no error of its
  // own.
  EXPECT_TRUE(CheckTemplate(ce.engine, *ce.resources().Load<Template>("C")).empty());
  EXPECT_EQ(ce.engine.scene().objectCount(), 0u);
}

TEST(SceneManager, LoadsByNameAndIndexKeepingSurvivors) {
  TempDir dir;
  // The order of this list gives the build indices: Main is 0 and Other is 1.
  dir.Write("Scenes/Build.json", R"({"scenes": ["Main", "Other"]})");
  dir.Write("Scenes/Main.scene.json", R"({"objects": [
    {"name": "Keeper"}, {"name": "UI", "components": [{"type": "Sample", "target": {"ref": "Keeper"}}]}]})");
  dir.Write("Scenes/Other.scene.json", R"({"objects": [{"name": "Elsewhere"}]})");
  ContentEngine ce(dir.path());
  auto& sm = ce.engine.Get<SceneManager>();
  // Takes effect at once, so the objects can be looked up without running a frame, unlike
  // LoadScene below.
  ASSERT_TRUE(sm.LoadSceneNow("Main"));
  Scene& scene = ce.engine.scene();
  SceneObject* keeper = scene.Find("Keeper");
  ASSERT_NE(keeper, nullptr);
  EXPECT_EQ(scene.Find("UI")->GetComponent<Sample>()->target.get(), keeper);
  EXPECT_EQ(sm.activeBuildIndex(), 0);
  keeper->DontDestroyOnLoad();
  // A Ref turns false when its object is destroyed, which lets the test ask about UI after the
  // switch. A plain pointer would dangle.
  Ref<SceneObject> ui(scene.Find("UI"));

  // True only means that the load was accepted. The old scene's objects live on until the frame
  // ends.
  ASSERT_TRUE(sm.LoadScene(1));
  EXPECT_TRUE(ui) << "the load waits for the end of the frame";
  ce.engine.Frame(0.02);
  EXPECT_FALSE(ui);
  // The same pointer as before the load: the object itself survived and was not built anew.
  EXPECT_EQ(scene.Find("Keeper"), keeper);
  EXPECT_NE(scene.Find("Elsewhere"), nullptr);
  EXPECT_EQ(sm.activeName(), "Other");

  LogCapture logs;
  // Only the indices 0 and 1 exist, and an unknown one is refused at the call instead of failing
  // later in the frame.
  EXPECT_FALSE(sm.LoadScene(5));
  EXPECT_FALSE(sm.LoadScene("Nowhere"));
  EXPECT_TRUE(logs.Contains("No scene named 'Nowhere'"));
}

namespace {
// A component whose fields declare what they may hold.
struct Limited : Component {
  LOCKUP_COMPONENT(Limited)
 public:
  // The initial values of speed, count and mode satisfy the limits that the test declares, so a
  // case that sets one field can only fail on that field.
  float speed = 1;
  std::vector<float> times;
  int count = 1;
  std::string mode = "walk";
  Mood mood = Mood::Calm;
  std::vector<Ref<SceneObject>> stops;
};
}  // namespace

TEST(Template, AFieldHoldsWhatItsRegistrationDeclares) {
  // Each row is tried in a template of its own. The first holds allowed values only, with count at
  // its inclusive upper end of 10 and mood at its last number, 2. Zero for speed shows that
  // Positive excludes 0 itself.
  struct Case {
    const char* fields;  // the Limited component's fields in the template
    const char* error;   // empty: none
  } cases[] = {
      {R"("speed": 2.5, "times": [0.5, 3], "count": 10, "mode": "run", "mood": 2)", ""},
      {R"("speed": 0)", "Limited: speed: must be above 0, got 0"},
      {R"("speed": -3)", "Limited: speed: must be above 0, got -3"},
      {R"("times": [1, -2])", "Limited: times: must be above 0, got -2"},
      {R"("count": 11)", "Limited: count: must be within 1 and 10, got 11"},
      {R"("mode": "fly")", "Limited: mode: must be one of walk, run, got \"fly\""},
      {R"("mood": 3)", "Limited: mood: the number 3 names no value (0 to 2)"},
      {R"("mood": -1)", "Limited: mood: the number -1 names no value"},
      {R"("stops": [{"ref": ""}, null])", "Limited: stops: [1]: a list of references holds null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    TempDir dir;
    // The Sample comes along because Limited is registered as needing one. Without it each case
    // would gain a second error.
    dir.Write("T.template.json", std::string(R"({"name": "R", "components": [{"type": "Sample"}, {"type": "Limited", )") +
                                     c.fields + "}]}");
    ContentEngine ce(dir.path());
    // Every pass has a new engine, so the type is registered again, before the template is
    // checked. A limit applies to the Field named just before it, and for a list such as times to
    // each element: [1, -2] is refused for its -2.
    ce.registry()
        .Register<Limited>()
        .Needs<Sample>()
        .Field("speed", &Limited::speed)
        .Positive()
        .Field("times", &Limited::times)
        .Positive()
        .Field("count", &Limited::count)
        .Range(1, 10)
        .Field("mode", &Limited::mode)
        .Choices({"walk", "run"})
        .Field("mood", &Limited::mood)
        .Field("stops", &Limited::stops);
    auto errors = CheckTemplate(ce.engine, *ce.resources().Load<Template>("T"));
    // An empty error text marks the row that must pass, and the continue skips the checks that
    // expect exactly one message.
    if (!*c.error) {
      EXPECT_TRUE(errors.empty()) << errors[0];
      continue;
    }
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    EXPECT_NE(errors[0].find(std::string("T.template.json: R: ") + c.error), std::string::npos) << errors[0];
  }
}

TEST(Template, AComponentWithoutWhatItNeedsAndAnObjectOutsideTheWorldAreErrors) {
  TempDir dir;
  dir.Write("T.template.json", R"({"name": "R", "components": [{"type": "Limited"}],
      "children": [{"name": "Far", "position": [0, 200000, 0]}, {"name": "Near", "position": [0, 99999, 0]}]})");
  ContentEngine ce(dir.path());
  // Registers no fields, so that the missing Sample is the only fault of the component.
  ce.registry().Register<Limited>().Needs<Sample>();
  auto errors = CheckTemplate(ce.engine, *ce.resources().Load<Template>("T"));
  // Far at 200000 lies beyond kWorldLimit, while Near at 99999 is just inside and must stay
  // silent. With the missing Sample that makes two errors.
  ASSERT_EQ(errors.size(), 2u) << ::testing::PrintToString(errors);
  EXPECT_TRUE(HasError(errors, "R: Far: \"position\" lies outside the world (each coordinate within 100000)"));
  EXPECT_TRUE(HasError(errors, "T.template.json: R: Limited needs a Sample on its object"));
}
