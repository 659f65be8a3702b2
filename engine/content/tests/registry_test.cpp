/*
 * Checks how the type registry turns JSON into component fields, calls methods by name and reports
 * registration mistakes. The field tests describe their input as tables of rows: MakeSample
 * creates a component for each row and LoadField sends the row's JSON through the registered
 * loader, collecting the errors. The later tests skip that path and use the registry directly,
 * through Invoke, SendMessage and Register.
 */
#include "fixtures.h"

using namespace engine;
using namespace engine::testing;

namespace {
struct FieldCase {
  const char* field;
  const char* json;
  std::function<void(const Sample&)> check;
};

// Each call adds another object to the scene, so a value loaded by one row cannot leak into the
// next.
Component* MakeSample(ContentEngine& ce) {
  return ce.engine.scene().CreateObject("s").AddComponent<Sample>();
}

// Loads one field the way content does: finds it by name, parses the text, runs the field's loader
// and then the deferred work. Without an `errors` list, any error fails the test; with one, the
// errors are handed back for the caller to judge.
void LoadField(ContentEngine& ce, Component& c, const std::string& field, const std::string& text,
               std::vector<std::string>* errors = nullptr) {
  struct Ctx : LoadContext {
    using LoadContext::LoadContext;
    // There is no tree of objects here, so no path leads anywhere. The rows therefore use only a
    // null reference or one of the wrong form.
    SceneObject* ResolvePath(const std::string&) override { return nullptr; }
  } ctx(ce.resources(), "test.json");
  const FieldInfo* f = ce.registry().TypeOf(c)->FindField(field);
  // ASSERT returns from this helper only; the calling test carries on with a component that was
  // not loaded.
  ASSERT_NE(f, nullptr) << field;
  f->load(c, nlohmann::json::parse(text), ctx);
  // Has to run before the errors are read, so that problems found in deferred work are counted
  // too.
  ctx.RunDeferred();
  if (errors) *errors = ctx.errors();
  else EXPECT_TRUE(ctx.errors().empty()) << field << ": " << ctx.errors().front();
}
}  // namespace

TEST(Registry, LoadsEveryFieldKind) {
  TempDir dir;
  dir.Write("Notes/hello.txt", "hi there");
  ContentEngine ce(dir.path());
  // Some rows pin a convention. Rotation [0, 90, 0] is in degrees and turns forward to +x. A
  // quaternion is written with w last, though Quat's constructor takes it first. The alpha 80 in
  // "#ff000080" is 128 / 255, about 0.5, and a colour of three numbers gets alpha 1.
  const FieldCase cases[] = {
      {"flag", "true", [](const Sample& s) { EXPECT_TRUE(s.flag); }},
      {"count", "42", [](const Sample& s) { EXPECT_EQ(s.count, 42); }},
      {"speed", "2.5", [](const Sample& s) { EXPECT_FLOAT_EQ(s.speed, 2.5f); }},
      {"speed", "3", [](const Sample& s) { EXPECT_FLOAT_EQ(s.speed, 3.0f); }},
      {"label", "\"LEVEL 1\"", [](const Sample& s) { EXPECT_EQ(s.label, "LEVEL 1"); }},
      {"offset", "[1, 2, 3]", [](const Sample& s) { EXPECT_EQ(s.offset, Vec3(1, 2, 3)); }},
      {"turn", "[0, 90, 0]", [](const Sample& s) { EXPECT_NEAR((s.turn * math::kForward).x, 1, 1e-5); }},
      {"turn", "{\"quaternion\": [0, 0, 0, 1]}", [](const Sample& s) { EXPECT_FLOAT_EQ(s.turn.w, 1); }},
      {"tint", "\"#ff000080\"", [](const Sample& s) { EXPECT_NEAR(s.tint.a, 0.5, 0.01); EXPECT_EQ(s.tint.r, 1); }},
      {"tint", "[0, 1, 0]", [](const Sample& s) { EXPECT_EQ(s.tint, Color(0, 1, 0, 1)); }},
      {"curve", "{\"keys\": [[0, 0], [1, 2]]}", [](const Sample& s) { EXPECT_FLOAT_EQ(s.curve.Evaluate(1), 2); }},
      {"mood", "\"Sleepy\"", [](const Sample& s) { EXPECT_EQ(s.mood, Mood::Sleepy); }},
      {"mood", "1", [](const Sample& s) { EXPECT_EQ(s.mood, Mood::Angry); }},
      {"numbers", "[4, 9]", [](const Sample& s) { EXPECT_EQ(s.numbers, (std::vector<int>{4, 9})); }},
      {"path", "[{\"at\": [1, 0, 0], \"wait\": 2}]",
       [](const Sample& s) {
         // Stops the check before path[0] is read from an empty list.
         ASSERT_EQ(s.path.size(), 1u);
         EXPECT_EQ(s.path[0].at, Vec3(1, 0, 0));
         EXPECT_FLOAT_EQ(s.path[0].wait, 2);
       }},
      {"notes", "\"Notes/hello\"", [](const Sample& s) { ASSERT_TRUE(s.notes); EXPECT_EQ(s.notes->text(), "hi there"); }},
      {"target", "null", [](const Sample& s) { EXPECT_FALSE(s.target); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " = " + c.json);
    Component* comp = MakeSample(ce);
    LoadField(ce, *comp, c.field, c.json);
    c.check(static_cast<Sample&>(*comp));
  }
}

TEST(Registry, BadValuesAreReportedAndLeaveTheFieldAlone) {
  TempDir dir;
  ContentEngine ce(dir.path());
  // Each row must give exactly one error. 1.5 is refused for an integer field rather than cut to
  // 1.
  const struct {
    const char* field;
    const char* json;
    const char* message;
  } cases[] = {
      {"count", "\"ten\"", "expected an integer, got a string"},
      {"count", "1.5", "expected an integer, got a number"},
      {"offset", "[1, 2]", "expected 3 numbers, got a list of 2"},
      {"tint", "\"red\"", "bad colour \"red\""},
      {"mood", "\"Happy\"", "unknown value \"Happy\""},
      {"path", "[{\"speed\": 1}]", "unknown field \"speed\""},
      {"notes", "\"Notes/absent\"", "missing TextAsset \"Notes/absent\""},
      {"target", "\"Body\"", "expected a reference {\"ref\": \"path\"} or null"},
      {"curve", "{\"keys\": [[0]]}", "a key is [time, value]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    auto& s = static_cast<Sample&>(*MakeSample(ce));
    std::vector<std::string> errors;
    LoadField(ce, s, c.field, c.json, &errors);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(errors[0].rfind("test.json", 0), 0u) << "errors name their file: " << errors[0];
    // The component is new and count starts at 0, so any other value would mean that a rejected
    // value was written.
    EXPECT_EQ(s.count, 0);
  }
}

TEST(Registry, MethodsByNameWithArgumentConversion) {
  TempDir dir;
  ContentEngine ce(dir.path());
  auto& s = static_cast<Sample&>(*MakeSample(ce));
  LogCapture logs;
  EXPECT_TRUE(ce.registry().Invoke(s, "Ping"));
  EXPECT_TRUE(ce.registry().Invoke(s, "Say", std::string("hello")));
  // A number passed to a text parameter arrives as its digits, "7".
  EXPECT_TRUE(ce.registry().Invoke(s, "Say", 7));
  EXPECT_TRUE(ce.registry().Invoke(s, "Add", std::string("5")));
  // The fraction is dropped, not rounded: 5 + 2 gives the 7 expected below, where rounding would
  // give 8.
  EXPECT_TRUE(ce.registry().Invoke(s, "Add", 2.9f));
  EXPECT_FALSE(ce.registry().Invoke(s, "Missing"));
  EXPECT_EQ(s.calls, (std::vector<std::string>{"Ping", "Say:hello", "Say:7"}));
  EXPECT_EQ(s.count, 7);
  EXPECT_TRUE(logs.Contains("has no method Sample.Missing"));
}

TEST(Registry, SendMessageReachesLiveComponentsOnly) {
  TempDir dir;
  ContentEngine ce(dir.path());
  auto& o = ce.engine.scene().CreateObject("o");
  auto* a = o.AddComponent<Sample>();
  auto* b = o.AddComponent<Sample>();
  b->SetEnabled(false);
  o.AddComponent<Tracker>();
  // The result counts the components that took the message. Only `a` does: `b` is disabled, and
  // Tracker has no "Add".
  EXPECT_EQ(ce.registry().SendMessage(o, "Add", 3), 1);
  EXPECT_EQ(a->count, 3);
  EXPECT_EQ(b->count, 0);
}

namespace {
struct Derived : Sample {
  LOCKUP_COMPONENT(Derived)
};
// Deliberately not registered, so that a type inheriting from it has no registered base to build
// on.
struct Orphan : Component {
  LOCKUP_COMPONENT(Orphan)
};
struct OrphanChild : Orphan {
  LOCKUP_COMPONENT(OrphanChild)
};
}  // namespace

TEST(Registry, ARegistrationFaultIsAnErrorNamingTheTypeAndTheFirstRegistrationStays) {
  TempDir dir;
  ContentEngine ce(dir.path());
  TypeRegistry& registry = ce.registry();
  // The fixture's own registrations must be clean of errors, or the count of two below would prove
  // nothing.
  ASSERT_TRUE(registry.errors().empty());
  // The pointer is kept across the later registrations and compared afterwards, which shows that
  // the entry itself stayed in place.
  const TypeInfo* first = registry.Find("Sample");
  ASSERT_NE(first, nullptr);
  const size_t fields = first->fields().size();

  registry.Register<Sample>();  // again, with no fields
  registry.Register<OrphanChild>().Inherits<Orphan>(registry);
  registry.Register<Derived>().Inherits<Sample>(registry);  // a sound one

  // Errors are kept in the order the faults were made; the sound registration of Derived adds
  // none.
  ASSERT_EQ(registry.errors().size(), 2u);
  EXPECT_NE(registry.errors()[0].find("Sample is registered twice"), std::string::npos) << registry.errors()[0];
  EXPECT_NE(registry.errors()[1].find("OrphanChild derives from Orphan"), std::string::npos) << registry.errors()[1];
  EXPECT_EQ(registry.Find("Sample"), first) << "never a silent replacement";
  EXPECT_EQ(first->fields().size(), fields);
  EXPECT_EQ(registry.Find("Derived")->base(), first);
}
