/*
 * Checks how controller JSON becomes a runnable controller, and how its faults are sorted into two
 * kinds. Text with a broken structure gives no controller and one error string; text that is well
 * formed but refers to something missing or unsuitable still gives a controller, with the faults
 * listed in its problems. The fixture supplies a temporary content folder and an engine, since the
 * parser looks up clips through the engine's resources. The last test puts both kinds of fault on
 * disk and checks that the validator reports them under the right file names.
 */
#include <gtest/gtest.h>

#include "engine/anim/controller.h"
#include "engine/anim/tests/anim_fixtures.h"
#include "engine/content/validator.h"

using namespace engine;
using namespace engine::testing;

namespace {

// Ends each entry with a newline, so a search for a one-line message cannot match across two
// entries.
std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (auto& l : lines) out += l + "\n";
  return out;
}

// A controller with one state "S" and whatever parameters and S-transitions the case adds.
std::string OneState(const std::string& params, const std::string& transitions, const std::string& extra = "") {
  // The transitions land inside state "S", while extra is pasted straight after state "T" and must
  // therefore bring its own leading comma. Empty strings leave valid JSON with empty lists.
  return R"({"parameters": [)" + params + R"(], "layers": [{"name": "Base", "states": [
    {"name": "S", "motion": "Clips/A", "transitions": [)" + transitions + R"(]},
    {"name": "T", "motion": "Clips/B"})" + extra + "]}]}";
}

// Each test gets its own folder and engine, so files written by one cannot reach another.
class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clips that the tests name, such as Clips/A, have to be in the folder before a controller
    // is parsed, because a clip that cannot be found is listed as a problem.
    WriteRigContent(dir);
    ae = std::make_unique<AnimEngine>(std::vector<std::filesystem::path>{dir.path()});
  }
  // Passing an error pointer means the caller expects to look at the failure itself: the message
  // is handed over and nothing is recorded. Without one, a failed parse counts as a test failure.
  std::shared_ptr<AnimatorController> Parse(const std::string& text, std::string* error = nullptr) {
    std::string e;
    auto c = ParseAnimatorController(text, ae->resources(), e);
    if (error) *error = e;
    else EXPECT_TRUE(c) << e;
    return c;
  }
  // Declared before the engine, so it is destroyed after it and the folder outlives whatever the
  // engine still has in use.
  TempDir dir;
  std::unique_ptr<AnimEngine> ae;
};

}  // namespace

TEST_F(ControllerTest, ReadsParametersStatesBlendsAndTransitions) {
  // The default state is the second one listed and the blend children come in falling threshold
  // order, so neither index 0 nor file order can pass by luck.
  auto c = Parse(R"({
    "parameters": [{"name": "Speed", "type": "Float", "default": 0.5}, {"name": "Go", "type": "Trigger"},
                   {"name": "Lives", "type": "Int", "default": 3}, {"name": "Safe", "type": "Bool", "default": true}],
    "layers": [{"name": "Base", "defaultState": "Move", "states": [
      {"name": "Idle", "motion": "Clips/A"},
      {"name": "Move", "tag": "Moving", "speed": 2, "speedParameter": "Speed",
       "motion": {"parameter": "Speed", "children": [{"threshold": 1, "clip": "Clips/B"}, {"threshold": 0, "clip": "Clips/A"}]},
       "transitions": [{"to": "Idle", "hasExitTime": true, "exitTime": 0.75, "duration": 0.3, "offset": 0.2,
                        "conditions": [{"parameter": "Lives", "mode": "Less", "threshold": 1}]}]}],
      "anyState": [{"to": "Idle", "canTransitionToSelf": false, "conditions": [{"parameter": "Go", "mode": "If"}]}]}]})");
  ASSERT_TRUE(c);
  EXPECT_TRUE(c->problems.empty()) << ::testing::PrintToString(c->problems);
  ASSERT_EQ(c->parameters.size(), 4u);
  EXPECT_EQ(c->parameters[0].defaultFloat, 0.5f);
  EXPECT_EQ(c->parameters[2].defaultInt, 3);
  EXPECT_TRUE(c->parameters[3].defaultBool);
  const AnimatorLayer& base = c->layers[0];
  // The name "Move" has been resolved to its position in the state list.
  EXPECT_EQ(base.defaultState, 1);
  const AnimatorState& move = base.states[1];
  // References to parameters become indexes too: "Speed" is declared first, so it is 0, and
  // "Lives" further down is third, so it is 2.
  EXPECT_EQ(move.speedParameterIndex, 0);
  ASSERT_EQ(move.motion.children.size(), 2u);
  EXPECT_EQ(move.motion.children[0].threshold, 0) << "children sorted by threshold";
  // A blend child stores an index into clipPaths, not a path. After sorting, the child at
  // threshold 0 is the one that was written second.
  EXPECT_EQ(c->clipPaths[move.motion.children[0].clip], "Clips/A");
  // Clips/A is used by "Idle" and by the blend, and Clips/B by the blend alone: three uses, two
  // entries.
  EXPECT_EQ(c->clips.size(), 2u) << "each clip is loaded once";
  // The clips are already loaded when the parse returns, so a null here would mean a path did not
  // resolve.
  EXPECT_TRUE(c->clips[0] && c->clips[1]);
  const AnimatorTransition& t = move.transitions[0];
  EXPECT_EQ(t.destinationIndex, 0);
  EXPECT_TRUE(t.hasExitTime);
  EXPECT_FLOAT_EQ(t.exitTime, 0.75f);
  EXPECT_FLOAT_EQ(t.duration, 0.3f);
  EXPECT_FLOAT_EQ(t.offset, 0.2f);
  EXPECT_EQ(t.conditions[0].parameterIndex, 2);
  EXPECT_FALSE(base.anyStateTransitions[0].canTransitionToSelf);
}

TEST_F(ControllerTest, ContentFaultsAreListedButLeaveItRunnable) {
  // The declarations that most cases share; the case then breaks one thing around them.
  const std::string go = R"({"name": "Go", "type": "Trigger"})", speed = R"({"name": "Speed", "type": "Float"})";
  struct Case {
    std::string text;
    const char* problem;
  };
  const Case cases[] = {
      {OneState(go, R"({"to": "Nowhere", "conditions": [{"parameter": "Go", "mode": "If"}]})"),
       "state \"S\": transition to \"Nowhere\": no such state"},
      {OneState(go, R"({"to": "T", "conditions": [{"parameter": "Og", "mode": "If"}]})"),
       "condition names undeclared parameter \"Og\""},
      {OneState(speed, R"({"to": "T", "conditions": [{"parameter": "Speed", "mode": "If"}]})"),
       "uses If/IfNot on a number"},
      {OneState(go, R"({"to": "T", "conditions": [{"parameter": "Go", "mode": "Greater", "threshold": 0}]})"),
       "compares a bool or trigger with a number"},
      {OneState(go, R"({"to": "T"})"), "needs conditions or an exit time"},
      {OneState(go, "", R"(, {"name": "U", "motion": "Clips/Missing"})"), "clip \"Clips/Missing\" does not exist"},
      {OneState(go, "", R"(, {"name": "U", "motion": {"parameter": "Go", "children": [{"threshold": 0, "clip": "Clips/A"}]}})"),
       "state \"U\": blend parameter \"Go\" must be a Float"},
      {OneState(go, "", R"(, {"name": "U", "speedParameter": "Fast"})"), "speedParameter names undeclared parameter \"Fast\""},
      {OneState(go, "", R"(, {"name": "S"})"), "state \"S\" is declared twice"},
      {R"({"layers": [{"defaultState": "Nope", "states": [{"name": "S"}]}]})", "default state \"Nope\" does not exist"},
      {R"({"layers": [{"states": [{"name": "S"}], "anyState": [{"to": "X", "conditions": [{"parameter": "P", "mode": "If"}]}]}]})",
       "any-state transition to \"X\": no such state"},
  };
  for (const Case& c : cases) {
    auto controller = Parse(c.text);
    // Being listed as a problem must not cost the controller, so a null here is a failure of the
    // rule under test.
    ASSERT_TRUE(controller);
    std::string all = Join(controller->problems);
    // Searches the joined list instead of comparing it whole, since a case may raise more than one
    // problem. The last one, for instance, also names a parameter "P" that it never declares.
    EXPECT_NE(all.find(c.problem), std::string::npos) << "want: " << c.problem << "\n got: " << all;
  }
}

TEST_F(ControllerTest, MalformedControllersSayWhy) {
  struct Case {
    const char* text;
    const char* reason;
  };
  // Unlike the faults above, these leave nothing to run: a missing list, a wrong type, an unknown
  // field or mode, or text that is not JSON.
  const Case cases[] = {
      {R"({"parameters": []})", "needs \"layers\""},
      {R"({"layers": []})", "at least the base layer"},
      {R"({"layers": [{"name": "L", "states": []}]})", "layer \"L\": needs a list of \"states\""},
      {R"({"layers": [{"states": [{"motion": "Clips/A"}]}]})", "a state needs a \"name\""},
      {R"({"parameters": [{"name": "P", "type": "Double"}], "layers": [{"states": [{"name": "S"}]}]})",
       "type must be Float, Int, Bool or Trigger"},
      {R"({"parameters": [{"name": "P", "type": "Trigger", "default": true}], "layers": [{"states": [{"name": "S"}]}]})",
       "a trigger has no default"},
      {R"({"layers": [{"states": [{"name": "S", "transitions": [{"to": "S", "conditions": [{"parameter": "P", "mode": "Bigger"}]}]}]}]})",
       "mode must be If, IfNot, Greater, Less, Equals or NotEqual"},
      {R"({"layers": [{"states": [{"name": "S", "transitions": [{"to": "S", "duration": -1, "hasExitTime": true}]}]}]})",
       "duration must not be negative"},
      {R"({"layers": [{"states": [{"name": "S", "motion": {"children": []}}]}]})", "a motion is a clip path or a blend"},
      {R"({"layers": [{"states": [{"name": "S", "speeed": 2}]}]})", "unknown field \"speeed\""},
      {R"({"layers": [{"states": [{"name": "S"}]}], )", "parse error"},
  };
  for (const Case& c : cases) {
    std::string error;
    // The error pointer keeps Parse from recording the expected failure.
    EXPECT_FALSE(Parse(c.text, &error)) << c.text;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << "\n  got: " << error;
  }
}

TEST_F(ControllerTest, ValidatorNamesTheFileAndEachFault) {
  dir.Write("Good.controller.json", OneState(R"({"name": "Go", "type": "Trigger"})",
                                             R"({"to": "T", "conditions": [{"parameter": "Go", "mode": "If"}]})"));
  // Holds three faults of the kind that leaves a controller usable: a missing target state, an
  // undeclared parameter and a missing clip. The validator has to list them one by one.
  dir.Write("Faulty.controller.json",
            OneState("", R"({"to": "Gone", "hasExitTime": true, "conditions": [{"parameter": "Go", "mode": "If"}]})",
                     R"(, {"name": "U", "motion": "Clips/Nope"})"));
  // A number is no motion, so this one fails to parse and gives a single error. Its layer has no
  // name, and the message expected below calls it "Base Layer".
  dir.Write("Garbled.controller.json", R"({"layers": [{"states": [{"name": "S", "motion": 7}]}]})");
  dir.Write("Clips/Bad.anim.json", R"({"length": 1, "bones": {"B": {"position": [[0, 1]]}}})");
  dir.Write("Rig.template.json", R"({"name": "Rig", "components": [{"type": "Animator", "controller": "Good"}]})");
  // These files were written after SetUp built the engine, so the run has to find them in the
  // folder by itself.
  auto report = ae->engine.Get<Validator>().Run(ae->engine);
  std::string all = Join(report.errors);
  auto has = [&](const std::string& s) { return all.find(s) != std::string::npos; };
  EXPECT_TRUE(has("Faulty.controller.json: layer \"Base\": state \"S\": transition to \"Gone\": no such state")) << all;
  EXPECT_TRUE(has("Faulty.controller.json: layer \"Base\": state \"S\": transition to \"Gone\": condition names undeclared parameter \"Go\"")) << all;
  EXPECT_TRUE(has("Faulty.controller.json: clip \"Clips/Nope\" does not exist")) << all;
  EXPECT_TRUE(has("Garbled.controller.json: layer \"Base Layer\": states[0].motion: expected an object")) << all;
  EXPECT_TRUE(has("Bad.anim.json: bone \"B\".position[0]: a position key is [time, x, y, z]")) << all;
  EXPECT_FALSE(has("Good.controller.json")) << all;
  // Three from Faulty, one from Garbled and one from Bad. The exact count also shows that the
  // fixture's own content and the template add none.
  EXPECT_EQ(report.errors.size(), 5u) << all;
}
