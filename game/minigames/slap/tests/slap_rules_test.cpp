// The fight's rules on their own: the dial zones by attempt at their bounds, the needle's swing,
// and the swing a slap uses for a draw.
#include <gtest/gtest.h>

#include "game/minigames/slap/da_er_guang_manager.h"
#include "game/minigames/slap/fan_ren_ctrl.h"
#include "game/minigames/slap/left_right_pointer.h"

using namespace lockup;

// Perfect and good reach 10 and 30 degrees on the first attempt, 12 and 38 on the second, 22 and
// 56 from the third on. The bounds are inclusive and the sign of the angle does not matter.
TEST(SlapZones, BoundsByAttempt) {
  struct Case {
    int times;
    float angle;
    int grade;
  };
  // Each bound is tried at its value and a hundredth of a degree past it; attempts 4 and 9 show
  // that the third attempt's zones stay in force.
  const Case cases[] = {
      {1, 0, kPerfect},     {1, 10, kPerfect},    {1, -10, kPerfect},   {1, 10.01f, kGood},
      {1, -10.01f, kGood},  {1, 30, kGood},       {1, -30, kGood},      {1, 30.01f, kUnluck},
      {1, -94, kUnluck},    {2, 12, kPerfect},    {2, -12.01f, kGood},  {2, 38, kGood},
      {2, 38.01f, kUnluck}, {3, 22, kPerfect},    {3, -22.01f, kGood},  {3, 56, kGood},
      {3, -56.01f, kUnluck}, {4, 22, kPerfect},   {4, 56, kGood},       {9, -56.01f, kUnluck},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DaErGuangManager::Grade(c.times, c.angle), c.grade) << "attempt " << c.times << " at " << c.angle;
}

// The time is a fraction of the period. The needle starts at +amplitude, falls evenly to
// -amplitude at 0.5 and climbs back: at 0.125 it has done a quarter of the way down, 94 - 188 / 4
// = 47.
TEST(SlapNeedle, TriangleWaveOverOnePeriod) {
  const float amplitude = 94;
  const std::pair<float, float> cases[] = {{0, 94}, {0.125f, 47}, {0.25f, 0}, {0.5f, -94}, {0.75f, 0}, {1, 94}};
  for (auto [t, angle] : cases) EXPECT_NEAR(LeftRightPointer::AngleAt(t, amplitude), angle, 1e-4) << "t " << t;
}

// Grade 0 ignores the draw. Grades 1 and 2 share one split into thirds: high draws give the
// left-handed 0.1, middle ones 0.2, low ones 0.3.
TEST(SlapSwing, SwingAndReactionAgreeOnEveryDraw) {
  struct Case {
    int atk;
    float random;
    float daType;
    bool left;
    float impact;
  };
  // The pairs 0.6668 / 0.6667 and 0.3334 / 0.3333 pin the edges between the thirds. The longest
  // impact, 1.3333 s, is what the fixture's UntilLanded allows for with its 1.34; a slower swing
  // needs a longer wait there.
  const Case cases[] = {
      {0, 0.9f, 0, false, 0.7f},      {1, 0.9f, 0.1f, true, 0.7f},    {2, 0.6668f, 0.1f, true, 0.7f},
      {2, 0.6667f, 0.2f, false, 0.9667f}, {1, 0.5f, 0.2f, false, 0.9667f}, {2, 0.3334f, 0.2f, false, 0.9667f},
      {2, 0.3333f, 0.3f, false, 1.3333f}, {1, 0, 0.3f, false, 1.3333f},
  };
  for (const Case& c : cases) {
    SlapSwing s = SwingFor(c.atk, c.random);
    EXPECT_FLOAT_EQ(s.daType, c.daType) << c.atk << " " << c.random;
    EXPECT_EQ(s.leftHand, c.left) << c.atk << " " << c.random;
    EXPECT_FLOAT_EQ(s.impact, c.impact) << c.atk << " " << c.random;
    EXPECT_LT(s.trailOn, s.impact) << "the trail shows before the hand lands";
    EXPECT_GT(s.trailOff, s.impact) << "and lasts past it";
  }
}

#include "engine/render/render_system.h"
#include "engine/testing/harness.h"
#include "game/lockup.h"
#include "game/minigames/slap/ui_da_er_guang.h"
#include "game/minigames/tests/content_check.h"

// A level opened in a scene without the level flow starts its fight at once (the show scene the
// screenshots are taken in).
TEST(SlapLevel, StartsAtOnceWithoutALevelFlow) {
  engine::testing::HarnessOptions o;
  o.contentRoots = engine::ContentRootsFor(std::filesystem::path(LOCKUP_SOURCE_DIR) / "game/minigames/slap/tests/content");
  o.scene = "SlapShow";
  engine::testing::Harness h(lockup::Definition(), o);
  h.Step(2);
  DaErGuangManager* m = DaErGuangManager::Instance();
  ASSERT_TRUE(m);
  ASSERT_TRUE(m->uiDaErGuang);
  EXPECT_TRUE(m->uiDaErGuang->isOpen());
  // The needle already swings although no play button was pressed.
  EXPECT_TRUE(m->uiDaErGuang->lrp->isStart);
  EXPECT_EQ(h.engine().Get<engine::QualitySettings>().shadowDistance, DaErGuangManager::kShadowDistance);
  EXPECT_FALSE(h.LogContains("", engine::LogLevel::Warning)) << "no content problems";
}

// A needle that never swings leaves the player nothing but an unluck: the content check names it.
TEST(SlapContentRule, ANeedleWithoutASwingIsReported) {
  engine::testing::TempDir dir;
  dir.Write("Data/Level.csv", "order\n*,id,type,typeid\n*,1,1,8\n*,2,1,9\n");
  // Both templates differ from the shared slap level only in needlePeriod. The period is a string
  // because it is spliced into the JSON text as it stands.
  for (auto [typeId, period] : {std::pair{8, "0"}, std::pair{9, "1.3"}})
    dir.Write("Levels/Level_1_" + std::to_string(typeId) + ".template.json",
              "{\"name\": \"Level_1_" + std::to_string(typeId) +
                  R"(", "template": "MiniGames/Slap/SlapLevel", "overrides": {"": {"components": [{"type": "DaErGuangManager", "needlePeriod": )" +
                  period + "}]}}}");
  // The check runs in this constructor, so the table and both templates must be written before it.
  const lockup::testing::ContentCheck check(dir);
  EXPECT_TRUE(check.Has("Level_1_8", "DaErGuangManager: needlePeriod"));
  // The valid period guards against a rule that reports every level overriding the field.
  EXPECT_FALSE(check.Has("Level_1_9", "DaErGuangManager: needlePeriod"));
}
