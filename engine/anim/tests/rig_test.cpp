// The shipped humanoid rig and its base clips, played headless through the real frame loop.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/anim/tests/anim_fixtures.h"
#include "engine/content/validator.h"

using namespace engine;
using namespace engine::testing;

namespace {

// A folder named in the environment wins over the path compiled in, so the same test binary can be
// pointed at other content.
std::filesystem::path ContentDir() {
  if (const char* env = std::getenv("LOCKUP_CONTENT")) return env;
  return LOCKUP_TEST_CONTENT;
}

// Loads the rig template from real content and puts it in the scene for each test. A failed ASSERT
// in SetUp keeps the test body from running, so the tests can use rig and animator without
// checking them.
class HumanoidRig : public ::testing::Test {
 protected:
  void SetUp() override {
    ae = std::make_unique<AnimEngine>(std::vector<std::filesystem::path>{ContentDir()});
    auto tpl = ae->resources().Load<Template>("Rigs/Humanoid");
    ASSERT_TRUE(tpl);
    rig = Instantiate(ae->scene(), *tpl);
    ASSERT_TRUE(rig);
    animator = rig->GetComponent<Animator>();
    ASSERT_TRUE(animator);
  }
  Transform& Bone(const char* name) {
    Transform* t = animator->GetBoneTransform(name);
    EXPECT_TRUE(t) << name;
    return *t;
  }
  // Runs frames at 60 fps for `seconds`, calling sample after each.
  template <typename F>
  void Play(float seconds, F sample) {
    // The frame count is cut to a whole number: 0.5 s is 30 frames and 1.2 s is 72. Sampling after
    // the frame reads the pose that frame produced.
    for (int i = 0; i < int(seconds * 60); ++i) {
      ae->engine.Frame(1.0 / 60);
      sample();
    }
  }
  std::unique_ptr<AnimEngine> ae;
  // Plain pointers to things living in the engine's scene; they are good only as long as ae is.
  SceneObject* rig = nullptr;
  Animator* animator = nullptr;
};

// Starts inside out so that the first value added sets both ends. With nothing added, span() is
// negative and a check for a minimum travel fails.
struct Range {
  float lo = 1e9f, hi = -1e9f;
  void Add(float v) { lo = std::min(lo, v), hi = std::max(hi, v); }
  float span() const { return hi - lo; }
};

}  // namespace

TEST_F(HumanoidRig, BonesFormABipedHierarchyAboutOnePointEightTall) {
  // Pairs of bone and expected parent. Clips find bones through this hierarchy, so renaming or
  // moving one here has to go with the clips.
  const std::pair<const char*, const char*> parentOf[] = {
      {"Bip001", "Humanoid"},
      {"Bip001 Pelvis", "Bip001"},
      {"Bip001 Spine", "Bip001 Pelvis"},
      {"Bip001 Spine1", "Bip001 Spine"},
      {"Bip001 Neck", "Bip001 Spine1"},
      {"Bip001 Head", "Bip001 Neck"},
      {"Bip001 HeadNub", "Bip001 Head"},
      {"Bone003", "Bip001 Head"},
      {"Bip001 L Clavicle", "Bip001 Spine1"},
      {"Bip001 L UpperArm", "Bip001 L Clavicle"},
      {"Bip001 L Forearm", "Bip001 L UpperArm"},
      {"Bip001 L Hand", "Bip001 L Forearm"},
      {"Bip001 R Clavicle", "Bip001 Spine1"},
      {"Bip001 R UpperArm", "Bip001 R Clavicle"},
      {"Bip001 R Forearm", "Bip001 R UpperArm"},
      {"Bip001 R Hand", "Bip001 R Forearm"},
      {"Bone001", "Bip001 R Hand"},
      {"Bip001 L Thigh", "Bip001 Pelvis"},
      {"Bip001 L Calf", "Bip001 L Thigh"},
      {"Bip001 L Foot", "Bip001 L Calf"},
      {"Bip001 L Toe0", "Bip001 L Foot"},
      {"Bip001 R Thigh", "Bip001 Pelvis"},
      {"Bip001 R Calf", "Bip001 R Thigh"},
      {"Bip001 R Foot", "Bip001 R Calf"},
      {"Bip001 R Toe0", "Bip001 R Foot"},
  };
  for (auto [bone, parent] : parentOf) {
    Transform& t = Bone(bone);
    // Stops the test here, because the next line reads through the parent.
    ASSERT_TRUE(t.parent()) << bone;
    EXPECT_EQ(t.parent()->object().name(), parent) << bone;
  }
  // No frame has been played yet, so these are the positions the rig is created with, not those of
  // an animated pose.
  EXPECT_NEAR(Bone("Bip001 HeadNub").position().y, 1.8f, 0.03f);
  EXPECT_LT(Bone("Bip001 L Toe0").position().y, 0.06f);
  EXPECT_GT(Bone("Bip001 L Toe0").position().z, 0.05f) << "toes point forward (+z)";
  EXPECT_LT(Bone("Bip001 L Hand").position().x, -0.15f) << "left is -x";
  EXPECT_NEAR(Bone("Bip001 L Hand").position().x, -Bone("Bip001 R Hand").position().x, 1e-5);
  EXPECT_GT(Bone("Bip001 Head").position().y, Bone("Bip001 L Hand").position().y + 0.5f);
}

TEST_F(HumanoidRig, EveryBaseClipAnimatesBonesOfTheRig) {
  const auto& c = animator->runtimeAnimatorController();
  ASSERT_TRUE(c);
  EXPECT_TRUE(c->problems.empty()) << ::testing::PrintToString(c->problems);
  ASSERT_EQ(c->clips.size(), 5u);
  for (auto& clip : c->clips) {
    ASSERT_TRUE(clip);
    EXPECT_GE(clip->tracks.size(), 10u) << clip->name;
  }
  // An empty list means each track found its bone; a clip made for differently named bones would
  // leave its paths here.
  EXPECT_EQ(animator->UnboundPaths(), std::vector<std::string>{});
  // The validator looks at the whole content folder, so errors that mention neither rigs nor
  // animations are left out of this test's verdict.
  Validator validator;
  auto report = validator.Run(ae->engine);
  for (auto& e : report.errors)
    EXPECT_TRUE(e.find("Rigs/") == std::string::npos && e.find("Animations/") == std::string::npos) << e;
}

TEST_F(HumanoidRig, LocomotionSwingsTheLimbsMoreTheFasterItGoes) {
  struct Case {
    float speed;
    float minLegSwing;  // forward-back travel of the left knee, in units
    float minArmSwing;  // of the left hand
  };
  Range idleSwing;
  // The faster case has the higher minimums. Both run on the same rig, so the second starts from
  // the pose and state the first left behind.
  for (Case c : {Case{1.5f, 0.2f, 0.15f}, Case{4, 0.35f, 0.3f}}) {
    animator->SetFloat("Speed", c.speed);
    Range knee, hand, bob;
    float oppositeAtMax = 0;
    Transform& lThigh = Bone("Bip001 L Thigh");
    Transform& rThigh = Bone("Bip001 R Thigh");
    // Half a second goes by unsampled so that the change of speed settles and the old motion does
    // not widen the ranges.
    Play(0.5f, [] {});
    Play(1.2f, [&] {
      // The calf bone starts at the knee. Taking the thigh's position off leaves the swing about
      // the hip, without any travel of the body.
      float lk = Bone("Bip001 L Calf").position().z - lThigh.position().z;
      // Notes where the right leg is each time the left reaches a new furthest point. This has to
      // come before knee.Add, which raises hi to lk and would make the comparison false from then
      // on.
      if (lk > knee.hi) oppositeAtMax = Bone("Bip001 R Calf").position().z - rThigh.position().z;
      knee.Add(lk);
      hand.Add(Bone("Bip001 L Hand").position().z);
      bob.Add(Bone("Bip001").position().y);
    });
    EXPECT_GT(knee.span(), c.minLegSwing) << "Speed " << c.speed;
    EXPECT_GT(hand.span(), c.minArmSwing) << "Speed " << c.speed;
    EXPECT_LT(oppositeAtMax, 0) << "Speed " << c.speed << ": the right leg is back while the left is forward";
    EXPECT_GT(bob.span(), 0.02f) << "Speed " << c.speed;
  }
  animator->SetFloat("Speed", 0);
  Play(0.5f, [] {});
  Range chest, knee;
  Play(2.4f, [&] {
    // Measures how far the chest is turned from no rotation, in degrees, so a breath counts
    // whichever axis it bends about.
    chest.Add(math::Angle(Bone("Bip001 Spine1").localRotation(), Quat(1, 0, 0, 0)));
    // Uses the plain world position this time, so a body sliding about would count as movement
    // too.
    knee.Add(Bone("Bip001 L Calf").position().z);
  });
  EXPECT_GT(chest.span(), 3) << "idle breathes";
  EXPECT_LT(knee.span(), 0.03f) << "idle stands still";
}

TEST_F(HumanoidRig, WinRaisesTheArmsAndLoseSlumps) {
  Play(0.5f, [] {});
  // The resting pose is read after half a second and before any trigger, as the baseline for the
  // slump further down.
  const float restHeadY = Bone("Bip001 Head").position().y;
  const float restHeadZ = Bone("Bip001 HeadNub").position().z;
  animator->SetTrigger("Win");
  Range lowestHand;
  Play(1.5f, [&] {
    // Frames still blending into the cheer are skipped, since the arms are on their way up then.
    // Taking the lower hand relative to the head means one dropped arm is enough to fail.
    if (animator->GetCurrentAnimatorStateInfo().IsName("Win") && !animator->IsInTransition())
      lowestHand.Add(std::min(Bone("Bip001 L Hand").position().y, Bone("Bip001 R Hand").position().y) -
                     Bone("Bip001 Head").position().y);
  });
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsTag("Result"));
  EXPECT_GT(lowestHand.lo, 0.1f) << "both hands stay above the head through the cheer";

  // Fired while "Win" is still the current state, so this also needs a way from one result to the
  // other.
  animator->SetTrigger("Lose");
  Play(2.5f, [] {});
  EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo().IsName("Lose"));
  EXPECT_LT(Bone("Bip001 Head").position().y, restHeadY - 0.12f) << "slumped";
  EXPECT_GT(Bone("Bip001 HeadNub").position().z, restHeadZ + 0.2f) << "head hangs forward";
  // Above 1 the clip has played through once, so the slump measured above is the held end and not
  // a moment on the way.
  EXPECT_GT(animator->GetCurrentAnimatorStateInfo().normalizedTime, 1) << "and holds the last pose";
}
