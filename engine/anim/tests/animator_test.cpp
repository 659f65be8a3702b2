/*
 * Runs Animator against controller and clip files written to a temporary directory, then checks
 * bone transforms and state info. Tests assemble controller JSON, pass it to Make, set parameters
 * or call the Animator, and step frames of fixed length. Expected values follow from the fixture
 * clips, where Hips.x and the Arm's angle tell which clip, or which mix of clips, is posing the
 * rig. Make replaces the whole engine, so an Animator reference from one case must not be used
 * after the next call.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/anim/tests/anim_fixtures.h"

using namespace engine;
using namespace engine::testing;

namespace {

// A one-layer controller ("Base") from its parts.
std::string Ctl(const std::string& params, const std::string& states, const std::string& anyState = "",
                const std::string& defaultState = "") {
  // The arguments are pasted in as comma-separated JSON objects without escaping. An empty
  // defaultState leaves the key out altogether, so the controller starts in its first state.
  return R"({"parameters": [)" + params + R"(], "layers": [{"name": "Base", )" +
         (defaultState.empty() ? "" : "\"defaultState\": \"" + defaultState + "\", ") + R"("states": [)" + states +
         R"(], "anyState": [)" + anyState + "]}]}";
}

const char* kTrigger = R"({"name": "Go", "type": "Trigger"})";

// One transition object that fires on the trigger Go. With the default duration of 0 it is a cut:
// the destination is already current after the frame that takes it.
std::string OnGo(const std::string& to, float duration = 0) {
  return R"({"to": ")" + to + R"(", "duration": )" + std::to_string(duration) +
         R"(, "conditions": [{"parameter": "Go", "mode": "If"}]})";
}

}  // namespace

// The children are listed as 1, 0, 3 on purpose: blending between neighbours only works if loading
// sorts them by threshold.
TEST_F(AnimatorTest, BlendTreeWeighsTheTwoNearestChildren) {
  Animator& a = Make(Ctl(R"({"name": "Speed", "type": "Float"})", R"({"name": "Move", "motion": {"parameter": "Speed",
    "children": [{"threshold": 1, "clip": "Clips/B"}, {"threshold": 0, "clip": "Clips/A"}, {"threshold": 3, "clip": "Clips/C"}]}})"));
  // Values between two thresholds mix linearly. Speed 2 is halfway from B at 1 to C at 3, so x is
  // (2 + 10) / 2 = 6 and the angle is 45. Values outside the range hold the end child: -1 gives A
  // and 9 gives C.
  struct Case {
    float speed, x, armZ;
  };
  // A: x 0, z 0 · B: x 2, z 90 · C: x 10, z 0
  for (Case c : {Case{-1, 0, 0}, Case{0, 0, 0}, Case{0.5f, 1, 45}, Case{0.25f, 0.5f, 22.5f}, Case{1, 2, 90},
                 Case{2, 6, 45}, Case{3, 10, 0}, Case{9, 10, 0}}) {
    a.SetFloat("Speed", c.speed);
    Frames(1, 0.02);
    EXPECT_NEAR(HipsX(), c.x, 1e-4) << "Speed " << c.speed;
    // Angles get a wider tolerance than positions because a rotation blend need not be linear in
    // degrees. A normalized linear mix of 0 and 90 degrees at weight 0.25 gives about 21.6, not
    // 22.5.
    EXPECT_NEAR(ArmZ(), c.armZ, 1.0) << "Speed " << c.speed;
  }
  EXPECT_EQ(rig->FindChild("Hips/Other")->transform().localPosition(), Vec3(0, 5, 0)) << "bones no clip animates keep their pose";
}

TEST_F(AnimatorTest, ATriggerFiresOneTransitionAndIsConsumed) {
  // A has two transitions on Go, and B one more: one SetTrigger moves one step only.
  Animator& a = Make(Ctl(kTrigger, R"({"name": "A", "motion": "Clips/A", "transitions": [)" + OnGo("B") + "," + OnGo("C") +
                                       R"(]}, {"name": "B", "motion": "Clips/B", "transitions": [)" + OnGo("C") +
                                       R"(]}, {"name": "C", "motion": "Clips/C"})"));
  a.SetTrigger("Go");
  // GetBool on a trigger tells whether it is still pending, which lets the test see the moment it
  // is consumed.
  EXPECT_TRUE(a.GetBool("Go"));
  Frames(1, 0.1);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo().IsName("B")) << "the first transition that passes wins";
  EXPECT_FALSE(a.GetBool("Go")) << "the trigger is consumed by the transition";
  // Several frames, so that a trigger left set by mistake would have time to carry B on to C.
  Frames(3, 0.1);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo().IsName("B")) << "B's transition on Go saw no trigger";
  EXPECT_NEAR(HipsX(), 2, 1e-5);
  a.SetTrigger("Go");
  Frames(1, 0.1);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo().IsName("C"));
  // Nothing in C listens: the trigger waits until reset.
  a.SetTrigger("Go");
  Frames(3, 0.1);
  EXPECT_TRUE(a.GetBool("Go"));
  a.ResetTrigger("Go");
  EXPECT_FALSE(a.GetBool("Go"));
}

// While a fade runs, B's own transition on Go is not taken and the trigger stays pending. It is
// consumed only once B has become the current state.
TEST_F(AnimatorTest, ATriggerSetDuringACrossFadeWaitsForItsEnd) {
  Animator& a = Make(Ctl(kTrigger, R"({"name": "A", "motion": "Clips/A", "transitions": [)" + OnGo("B", 0.5f) +
                                       R"(]}, {"name": "B", "motion": "Clips/B", "transitions": [)" + OnGo("A") + "]}"));
  a.SetTrigger("Go");
  Frames(1, 0.1);
  ASSERT_TRUE(a.IsInTransition());
  a.SetTrigger("Go");
  // The fade begins at 0 in the first frame, so it stands at 0.3 s of 0.5 s here. The next three
  // frames finish it and leave room for B's zero-length transition back to A.
  Frames(3, 0.1);
  EXPECT_TRUE(a.IsInTransition());
  EXPECT_TRUE(a.GetBool("Go"));
  Frames(3, 0.1);
  EXPECT_FALSE(a.IsInTransition());
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo().IsName("A")) << "B took the waiting trigger straight back to A";
  EXPECT_FALSE(a.GetBool("Go"));
}

// An exit time below 1 comes round in each loop, while one above 1 is a single point in the total
// time played. The cases cover both kinds, with and without a condition that becomes true late.
TEST_F(AnimatorTest, ExitTimeTransitionsFireWhenTheirTimeComesRound) {
  struct Case {
    float exitTime;
    int readyAtFrame;  // the Ready condition holds from this frame; 0: no condition
    int firesAtFrame;  // 0.1 s frames of a 1 s looping clip
  };
  // Exit time 0.25 with Ready at frame 5 has been missed at 0.5, so it waits for 1.25 and fires at
  // frame 13. Exit time 1.55 with Ready at frame 20 is already behind, so it fires at once. The
  // exit times lie midway between frames, which keeps rounding of the summed time from shifting
  // the result.
  for (Case c : {Case{0.75f, 0, 8}, Case{0.35f, 0, 4}, Case{1.55f, 0, 16}, Case{0.25f, 5, 13}, Case{1.55f, 20, 20}}) {
    std::string cond = c.readyAtFrame ? R"(, "conditions": [{"parameter": "Ready", "mode": "If"}])" : "";
    Animator& a = Make(Ctl(R"({"name": "Ready", "type": "Bool"})",
                           R"({"name": "A", "motion": "Clips/Ramp", "transitions": [{"to": "B", "duration": 0,
                              "hasExitTime": true, "exitTime": )" + std::to_string(c.exitTime) + cond + R"(}]},
                              {"name": "B", "motion": "Clips/B"})"));
    int fired = 0;
    // Frames count from 1, so a readyAtFrame of 0 matches none of them. If the transition does not
    // fire within 40 frames, fired stays 0 and the comparison fails.
    for (int frame = 1; frame <= 40 && !fired; ++frame) {
      if (frame == c.readyAtFrame) a.SetBool("Ready", true);
      Frames(1, 0.1);
      if (a.GetCurrentAnimatorStateInfo().IsName("B")) fired = frame;
    }
    EXPECT_EQ(fired, c.firesAtFrame) << "exit time " << c.exitTime << ", ready at frame " << c.readyAtFrame;
  }
}

TEST_F(AnimatorTest, PlayJumpsToAStateAtANormalizedTime) {
  Animator& a = Make(Ctl("", R"({"name": "Idle", "motion": "Clips/A"}, {"name": "Ramp", "motion": "Clips/Ramp"})"));
  Frames(2, 0.1);
  // Play changes the state info immediately, before a frame runs; the bones follow at the next
  // evaluation.
  a.Play("Ramp", 0, 0.5f);
  AnimatorStateInfo info = a.GetCurrentAnimatorStateInfo();
  EXPECT_TRUE(info.IsName("Ramp"));
  EXPECT_TRUE(info.IsName("Base.Ramp"));
  EXPECT_FALSE(info.IsName("Idle"));
  EXPECT_FLOAT_EQ(info.normalizedTime, 0.5f);
  EXPECT_FLOAT_EQ(info.length, 1);
  // A zero step applies the pose without moving time, so Hips.x reads exactly 10 × 0.5 = 5.
  a.Evaluate(0);
  EXPECT_NEAR(HipsX(), 5, 1e-4);
  Frames(1, 0.1);
  EXPECT_NEAR(HipsX(), 6, 1e-4);
  // No start time is given and Ramp is already current, so its time stays at 0.5 + 0.1 = 0.6
  // instead of returning to 0.
  a.Play("Ramp");
  EXPECT_NEAR(a.GetCurrentAnimatorStateInfo().normalizedTime, 0.6f, 1e-5) << "a playing state carries on";
  // Here the layer is passed as -1 and the state name carries its layer as a prefix.
  a.Play("Base.Ramp", -1, 1.25f);
  a.Evaluate(0);
  EXPECT_NEAR(HipsX(), 2.5f, 1e-4) << "1.25 is a quarter into the second loop";
  Frames(10, 0.1);
  EXPECT_NEAR(a.GetCurrentAnimatorStateInfo().normalizedTime, 2.25f, 1e-4) << "normalized time counts the loops";
  // An unknown state is logged and otherwise ignored: Ramp stays current.
  LogCapture log;
  a.Play("Nowhere");
  EXPECT_TRUE(log.Contains("no state \"Nowhere\""));
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo().IsName("Ramp"));
}

// Hurt is a Bool, not a trigger, so the condition still holds on later frames and the any-state
// transition could fire again in each of them. Only canTransitionToSelf decides whether it does.
TEST_F(AnimatorTest, AnyStateTransitionRestartsItsStateOnlyWhenAllowed) {
  for (bool toSelf : {false, true}) {
    Animator& a = Make(Ctl(R"({"name": "Hurt", "type": "Bool"})",
                           R"({"name": "A", "motion": "Clips/A"}, {"name": "Pain", "motion": "Clips/Ramp"})",
                           R"({"to": "Pain", "duration": 0, "canTransitionToSelf": )" + std::string(toSelf ? "true" : "false") +
                               R"(, "conditions": [{"parameter": "Hurt", "mode": "If"}]})"));
    a.SetBool("Hurt", true);
    Frames(1, 0.1);
    ASSERT_TRUE(a.GetCurrentAnimatorStateInfo().IsName("Pain"));
    // Allowed to re-enter, Pain is cut back to 0 in each frame, so its time reads 0. Otherwise
    // five frames of 0.1 s bring it to 0.5.
    Frames(5, 0.1);
    float t = a.GetCurrentAnimatorStateInfo().normalizedTime;
    if (toSelf) EXPECT_NEAR(t, 0, 1e-5) << "restarts while the condition holds";
    else EXPECT_NEAR(t, 0.5f, 1e-4) << "keeps playing";
  }
}

TEST_F(AnimatorTest, CrossFadesBlendThePosesOverTheirDuration) {
  // The same fade from A (x 0) to B (x 2), from code and from a transition.
  struct Case {
    const char* how;
    std::function<void(Animator&)> start;
    int lagFrames;  // a transition starts in the frame that finds its trigger
  };
  // CrossFade is called before the frame, so the next frame already advances the fade by 0.1 s. A
  // transition is found during a frame and stands at 0 when that frame ends, hence one frame of
  // lag.
  const Case cases[] = {{"CrossFade", [](Animator& a) { a.CrossFade("B", 0.4f); }, 0},
                        {"transition", [](Animator& a) { a.SetTrigger("Go"); }, 1}};
  for (const Case& c : cases) {
    Animator& a = Make(Ctl(kTrigger, R"({"name": "A", "motion": "Clips/A", "transitions": [)" + OnGo("B", 0.4f) +
                                         R"(]}, {"name": "B", "motion": "Clips/B"})"));
    c.start(a);
    Frames(c.lagFrames, 0.1);
    // Each frame covers 0.1 of 0.4 s, a quarter of the way to x 2, so Hips.x grows by 0.5. During
    // this time B is reported as the next state, not the current one.
    for (float expected : {0.5f, 1.0f, 1.5f}) {
      Frames(1, 0.1);
      EXPECT_NEAR(HipsX(), expected, 1e-4) << c.how;
      EXPECT_TRUE(a.IsInTransition()) << c.how;
      EXPECT_TRUE(a.GetNextAnimatorStateInfo().IsName("B")) << c.how;
    }
    // The fourth frame completes the fade, and B moves from next to current in that same frame.
    Frames(1, 0.1);
    EXPECT_NEAR(HipsX(), 2, 1e-4) << c.how;
    EXPECT_NEAR(ArmZ(), 90, 0.01) << c.how;
    EXPECT_FALSE(a.IsInTransition()) << c.how;
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo().IsName("B")) << c.how;
  }
}

// A new fade takes the pose reached so far as its starting point, so the bones do not jump when a
// fade is interrupted or a state fades into itself.
TEST_F(AnimatorTest, InterruptedOrSelfCrossFadesStartFromThePoseAsItStands) {
  Animator& a = Make(Ctl("", R"({"name": "A", "motion": "Clips/A"}, {"name": "B", "motion": "Clips/B"},
                               {"name": "C", "motion": "Clips/C"}, {"name": "Ramp", "motion": "Clips/Ramp"})"));
  a.CrossFade("B", 0.4f);
  Frames(2, 0.1);
  ASSERT_NEAR(HipsX(), 1, 1e-4);
  a.CrossFade("C", 0.4f);
  Frames(2, 0.1);
  // The pose was at x 1 when interrupted, and half of the new fade gives 1 + 0.5 × (10 - 1) = 5.5.
  // The interrupted fade's target B, not A, now counts as the current state.
  EXPECT_NEAR(HipsX(), 5.5f, 1e-4) << "halfway from the interrupted pose (x 1) to C (x 10)";
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo().IsName("B"));
  Frames(2, 0.1);
  EXPECT_NEAR(HipsX(), 10, 1e-4);

  a.Play("Ramp", 0, 0.5f);
  // Play alone does not move the bones. This puts Hips at x 5, the pose the following fade has to
  // start from.
  a.Evaluate(0);
  a.CrossFade("Ramp", 0.4f, 0, 0);
  Frames(1, 0.1);
  // After 0.1 of 0.4 s the new run weighs 0.25 and stands at x 1, giving 3.75 + 0.25 = 4. Had the
  // old run kept playing to x 6, the result would be 4.75.
  EXPECT_NEAR(HipsX(), 0.75f * 5 + 0.25f * 1, 1e-4) << "the restarted state fades in over its own old pose";
  EXPECT_TRUE(a.GetNextAnimatorStateInfo().IsName("Ramp"));
}

// Covers the condition modes on Float, Int and Bool parameters, including parameters left at their
// defaults: Speed 0, Count 1 and Flag true.
TEST_F(AnimatorTest, NumberAndBoolConditions) {
  const std::string params = R"({"name": "Speed", "type": "Float"}, {"name": "Count", "type": "Int", "default": 1},
                                {"name": "Flag", "type": "Bool", "default": true})";
  struct Case {
    std::string conditions;
    std::function<void(Animator&)> set;
    bool fires;
  };
  // Writes the threshold in all cases; for If and IfNot it is simply 0.
  auto cond = [](const char* p, const char* mode, float threshold = 0) {
    return std::string(R"({"parameter": ")") + p + R"(", "mode": ")" + mode + R"(", "threshold": )" +
           std::to_string(threshold) + "}";
  };
  // Greater is strict, so 0.5 does not pass a threshold of 0.5. Several conditions on one
  // transition must all hold: Flag alone is not enough while Speed is still 0.
  const Case cases[] = {
      {cond("Speed", "Greater", 0.5f), [](Animator& a) { a.SetFloat("Speed", 0.6f); }, true},
      {cond("Speed", "Greater", 0.5f), [](Animator& a) { a.SetFloat("Speed", 0.5f); }, false},
      {cond("Speed", "Less", 0.5f), [](Animator& a) { a.SetFloat("Speed", 0.4f); }, true},
      {cond("Speed", "Less", -1), [](Animator&) {}, false},
      {cond("Count", "Equals", 2), [](Animator& a) { a.SetInteger("Count", 2); }, true},
      {cond("Count", "Equals", 2), [](Animator& a) { a.SetInteger("Count", 3); }, false},
      {cond("Count", "NotEqual", 1), [](Animator&) {}, false},
      {cond("Count", "NotEqual", 1), [](Animator& a) { a.SetInteger("Count", 0); }, true},
      {cond("Count", "Greater", 1), [](Animator& a) { a.SetInteger("Count", 2); }, true},
      {cond("Flag", "If"), [](Animator&) {}, true},
      {cond("Flag", "IfNot"), [](Animator&) {}, false},
      {cond("Flag", "IfNot"), [](Animator& a) { a.SetBool("Flag", false); }, true},
      {cond("Flag", "If") + "," + cond("Speed", "Greater", 1), [](Animator&) {}, false},
      {cond("Flag", "If") + "," + cond("Speed", "Greater", 1), [](Animator& a) { a.SetFloat("Speed", 2); }, true},
  };
  for (const Case& c : cases) {
    Animator& a = Make(Ctl(params, R"({"name": "A", "motion": "Clips/A", "transitions": [{"to": "B", "duration": 0,
                                      "conditions": [)" + c.conditions + R"(]}]}, {"name": "B", "motion": "Clips/B"})"));
    c.set(a);
    // One frame is enough, because a transition of duration 0 makes B current in the frame where
    // its conditions hold.
    Frames(1, 0.1);
    EXPECT_EQ(a.GetCurrentAnimatorStateInfo().IsName("B"), c.fires) << c.conditions;
  }
}

TEST_F(AnimatorTest, SwappingTheControllerRestartsAtItsDefaultState) {
  Animator& a = Make(Ctl(R"({"name": "Speed", "type": "Float"})",
                         R"({"name": "A", "motion": "Clips/A"}, {"name": "Ramp", "motion": "Clips/Ramp"})"));
  // Moves state, time and parameter away from their starting values, so that anything carried over
  // to the next controller would show.
  a.Play("Ramp", 0, 0.5f);
  a.SetFloat("Speed", 3);
  Frames(1, 0.1);
  // The default is the second state, so starting at Y proves that defaultState is read and not
  // just the first state taken. The file is written after the engine was created, and loading
  // still has to find it.
  dir.Write("Other.controller.json", Ctl(R"({"name": "Speed", "type": "Float", "default": 7})",
                                         R"({"name": "X", "motion": "Clips/C"}, {"name": "Y", "motion": "Clips/B"})", "", "Y"));
  a.SetRuntimeAnimatorController(ae->resources().Load<AnimatorController>("Other"));
  // Read before any frame runs: state, time and parameters must be those of the new controller as
  // soon as it is set.
  AnimatorStateInfo info = a.GetCurrentAnimatorStateInfo();
  EXPECT_TRUE(info.IsName("Y"));
  EXPECT_EQ(info.normalizedTime, 0);
  EXPECT_EQ(a.GetFloat("Speed"), 7) << "parameters start from the new defaults";
  Frames(1, 0.1);
  EXPECT_NEAR(HipsX(), 2, 1e-5);
  // This overload takes the asset's name and returns whether it was found. Ctl declares no default
  // for Speed, so the value returns to 0.
  ASSERT_TRUE(a.SetController("Ctl"));
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo().IsName("A"));
  EXPECT_EQ(a.GetFloat("Speed"), 0);
  Frames(1, 0.1);
  EXPECT_NEAR(HipsX(), 0, 1e-5);
  // Assigning the field works the same way.
  a.controller.ptr = ae->resources().Load<AnimatorController>("Other");
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo().IsName("Y"));
}

// Each case is applied to a Ramp that has played 0.3 s. A frozen animator must keep both its time
// and its pose.
TEST_F(AnimatorTest, SpeedZeroPausedTimeAndDisablingFreezeThePose) {
  struct Case {
    const char* what;
    std::function<void(Animator&, Engine&)> apply;
    bool advances;
  };
  const Case cases[] = {
      {"speed 0", [](Animator& a, Engine&) { a.speed = 0; }, false},
      {"disabled", [](Animator& a, Engine&) { a.SetEnabled(false); }, false},
      {"time scale 0", [](Animator&, Engine& e) { e.clock().SetTimeScale(0); }, false},
      {"time scale 0, unscaled", [](Animator& a, Engine& e) { e.clock().SetTimeScale(0); a.unscaledTime = true; }, true},
      {"speed 2", [](Animator& a, Engine&) { a.speed = 2; }, true},
  };
  for (const Case& c : cases) {
    Animator& a = Make(Ctl("", R"({"name": "Ramp", "motion": "Clips/Ramp"})"));
    Frames(3, 0.1);
    ASSERT_NEAR(HipsX(), 3, 1e-4);
    c.apply(a, ae->engine);
    // Something else poses the bone meanwhile: a frozen animator leaves that alone too.
    Arm().SetLocalEulerAngles({0, 0, 30});
    Frames(2, 0.1);
    float t = a.GetCurrentAnimatorStateInfo().normalizedTime;
    // The bounds are loose enough to serve both advancing cases: unscaled time ends at 0.5 with x
    // 5, and speed 2 ends at 0.7 with x 7.
    if (c.advances) {
      EXPECT_GT(t, 0.45f) << c.what;
      EXPECT_GT(HipsX(), 4.5f) << c.what;
    } else {
      EXPECT_NEAR(t, 0.3f, 1e-4) << c.what;
      EXPECT_NEAR(HipsX(), 3, 1e-4) << c.what;
    }
    EXPECT_NEAR(ArmZ(), 30, 0.01) << c.what << ": the clip doesn't animate Arm";
  }
}

// Lookups by name must follow the live hierarchy: a destroyed, newly created or renamed object may
// not leave an old answer behind.
TEST_F(AnimatorTest, FindsBonesByNameAndNoticesWhenTheyGo) {
  Animator& a = Make(Ctl("", R"({"name": "A", "motion": "Clips/A"})"));
  SceneObject* other = rig->FindChild("Hips/Other");
  other->SetActive(false);
  EXPECT_EQ(a.GetBoneTransform("Arm"), &Arm());
  EXPECT_EQ(a.GetBoneTransform("Other"), &other->transform()) << "inactive bones count";
  EXPECT_EQ(a.GetBoneTransform("Tail"), nullptr);
  ae->scene().Destroy(rig->FindChild("Hips/Arm"));
  // A frame passes between Destroy and the lookup, so the test does not settle what a lookup
  // returns in between. Creating and renaming, by contrast, must show without a frame.
  Frames(1, 0.1);
  EXPECT_EQ(a.GetBoneTransform("Arm"), nullptr);
  SceneObject& arm = ae->scene().CreateObject("Arm", &Hips());
  EXPECT_EQ(a.GetBoneTransform("Arm"), &arm.transform());
  arm.SetName("Limb");
  EXPECT_EQ(a.GetBoneTransform("Arm"), nullptr);
  EXPECT_EQ(a.GetBoneTransform("Limb"), &arm.transform());
}

// Two kinds of missing bone behave differently. One that was bound and then destroyed is looked up
// again without help, while a path that had no bone at binding time stays unbound until Rebind.
TEST_F(AnimatorTest, BindingsFollowDestroyedBonesAndRebind) {
  dir.Write("Clips/Late.anim.json", R"({"length": 1, "bones": {"Hips/Late": {"position": [[0, 0, 7, 0]]}}})");
  Animator& a = Make(Ctl("", R"({"name": "B", "motion": "Clips/B"}, {"name": "L", "motion": "Clips/Late"})"));
  Frames(1, 0.1);
  EXPECT_NEAR(ArmZ(), 90, 0.01);
  ae->scene().Destroy(rig->FindChild("Hips/Arm"));
  Frames(1, 0.1);
  SceneObject& arm = ae->scene().CreateObject("Arm", &Hips());
  Frames(2, 0.1);
  EXPECT_NEAR(math::ToEuler(arm.transform().localRotation()).z, 90, 0.01) << "a lost bone is looked up again";

  // State L has not played yet, so the unbound paths cover the clips of the whole controller and
  // not just the current one.
  EXPECT_EQ(a.UnboundPaths(), std::vector<std::string>{"Hips/Late"});
  SceneObject& late = ae->scene().CreateObject("Late", &Hips());
  a.Play("L");
  Frames(1, 0.1);
  EXPECT_EQ(late.transform().localPosition().y, 0) << "paths are resolved once";
  // Rebind keeps the current state. A return to the default state B would leave Late at y 0,
  // because B's clip does not animate it.
  a.Rebind();
  Frames(1, 0.1);
  EXPECT_EQ(late.transform().localPosition().y, 7);
}

namespace {
// Records the arguments of clip events in the order they arrive.
struct Listener : Component {
  LOCKUP_COMPONENT(Listener)
 public:
  std::vector<int> steps;
  void Step(int n) { steps.push_back(n); }
};
}  // namespace

// The clip lists its events out of time order, 0.5 before 0, and they must still arrive by time.
// The event at time 0 has to fire on the first pass as well as after each wrap.
TEST_F(AnimatorTest, ClipEventsReachTheAnimatorsObjectOncePerPass) {
  for (bool loop : {true, false}) {
    dir.Write("Clips/Tick.anim.json", std::string(R"({"length": 1, "loop": )") + (loop ? "true" : "false") +
                                          R"(, "events": [{"time": 0.5, "function": "Step", "parameter": 4},
                                                          {"time": 0, "function": "Step", "parameter": 1}]})");
    Make(Ctl("", R"({"name": "T", "motion": "Clips/Tick"})"));
    // Registered anew in each case because Make created a new engine. The method name must match
    // the "function" string in the clip for the event to reach Step.
    ae->engine.Get<TypeRegistry>().Register<Listener>().Method("Step", &Listener::Step);
    Listener* l = rig->AddComponent<Listener>();
    // 2.6 s pass the times 0, 0.5, 1, 1.5, 2 and 2.5, which makes six calls when looping and two
    // when not. The last frame goes beyond 2.5, so rounding of the summed time cannot lose the
    // final event.
    Frames(26, 0.1);
    if (loop) EXPECT_EQ(l->steps, (std::vector<int>{1, 4, 1, 4, 1, 4}));
    else EXPECT_EQ(l->steps, (std::vector<int>{1, 4}));
  }
}

// Clip B moves Hips and turns Arm, but the mask lets only Arm through. Without it, half weight
// would also pull Hips to x 1.
TEST_F(AnimatorTest, UpperLayerOverridesItsMaskedBonesByItsWeight) {
  Animator& a = Make(R"({"layers": [
    {"name": "Base", "states": [{"name": "A", "motion": "Clips/A"}]},
    {"name": "Upper", "weight": 0.5, "mask": ["Hips/Arm"], "states": [{"name": "B", "motion": "Clips/B"}]}]})");
  Frames(1, 0.1);
  EXPECT_EQ(a.GetLayerIndex("Upper"), 1);
  EXPECT_NEAR(HipsX(), 0, 1e-5) << "Hips is outside the mask";
  // The base layer holds Arm at 0 and the upper layer at 90, so weight 0.5 gives 45. Raising the
  // weight to 1 replaces the base pose completely.
  EXPECT_NEAR(ArmZ(), 45, 0.01);
  a.SetLayerWeight(1, 1);
  Frames(1, 0.1);
  EXPECT_NEAR(ArmZ(), 90, 0.01);
  EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(1).IsName("Upper.B"));
}

TEST_F(AnimatorTest, UnknownParametersAndWrongTypesAreLoggedOnce) {
  Animator& a = Make(Ctl(kTrigger, R"({"name": "A", "motion": "Clips/A"})"));
  // Capturing starts after Make, so messages from loading do not enter the count.
  LogCapture log;
  a.SetFloat("Sped", 1);
  a.SetFloat("Sped", 2);
  a.SetFloat("Go", 1);
  // Three calls give two lines: the repeated "Sped" is reported once, and the wrong type on Go is
  // a separate message. The rejected call must not set the trigger either.
  EXPECT_EQ(log.lines.size(), 2u) << ::testing::PrintToString(log.lines);
  EXPECT_TRUE(log.Contains("no parameter \"Sped\""));
  EXPECT_TRUE(log.Contains("SetFloat on Trigger parameter \"Go\""));
  EXPECT_FALSE(a.GetBool("Go"));
}
