// The guard of the cell block: his path, his look-back schedule and his catches.
#include "escape_fixture.h"

#include "engine/render/field_of_vision.h"
#include "game/minigames/escape/yue_yu_view_cone.h"

using namespace lockup;
using namespace lockup::testing;

TEST(EscapeGuard, ThePathExtendsStraightOnPastItsEnd) {
  Escape e(EscapeLevel(2));  // a path with a turn
  YuJing& g = e.guard();
  ASSERT_GE(g.movePoints.size(), 3u);
  const engine::Vec3 p0 = g.movePoints[0]->transform().position();
  const engine::Vec3 p1 = g.movePoints[1]->transform().position();
  const engine::Vec3 p2 = g.movePoints[2]->transform().position();
  const engine::Vec3 last = g.movePoints.back()->transform().position();
  const float first = glm::length(p1 - p0);
  struct Case {
    float d;
    engine::Vec3 position, direction;
  };
  const engine::Vec3 d2 = glm::normalize(p2 - p1), dLast = g.dirs.back();
  for (const Case& c : {Case{0, p0, glm::normalize(p1 - p0)}, Case{first, p1, glm::normalize(p1 - p0)},
                        Case{first + 1, p1 + d2, d2}, Case{g.totalLen, last, dLast}, Case{g.totalLen + 3, last + dLast * 3.0f, dLast}}) {
    SCOPED_TRACE("at " + std::to_string(c.d));
    const YuJing::PosInfo info = g.GetPosInfo(c.d);
    EXPECT_NEAR(glm::length(info.position - c.position), 0, 1e-4f);
    EXPECT_NEAR(glm::length(info.direction - c.direction), 0, 1e-4f);
  }
  EXPECT_NEAR(glm::length(g.transform().position() - p0), 0, 1e-4f) << "placed at the start";
  EXPECT_GT(glm::dot(g.transform().forward(), glm::normalize(p1 - p0)), 0.999f) << "looking along the path";
}

TEST(EscapeGuard, LookBacksFallOnTheScheduleAndOnlyWalkingMovesHim) {
  Escape e(EscapeLevel(1));
  e.StartPlaying();
  const double start = e.guard().startTime;
  const std::vector<float> schedule = e.guard().turnBackTime;
  ASSERT_GE(schedule.size(), 2u);
  double due = start;
  for (size_t k = 0; k < schedule.size(); ++k) {
    SCOPED_TRACE("look-back " + std::to_string(k));
    due += schedule[k];
    ASSERT_TRUE(e.UntilWarning(30));
    // On time, or as soon as he walks again after the one before.
    EXPECT_GE(e.now(), due - 0.02);
    const float walked = e.guard().curDst;
    e.h.Advance(YuJing::kWalkAt - 0.1);
    EXPECT_FLOAT_EQ(e.guard().curDst, walked) << "he stands while he looks back";
    ASSERT_TRUE(e.h.RunUntil([&] { return e.guard().IsMoving; }, 1));
    ASSERT_TRUE(e.h.RunUntil([&] { return !e.WarningShown(); }, 1));
  }
  // He walked for the time the schedule left him, at his speed.
  e.h.Step();
  const double stood = YuJing::kWalkAt * double(schedule.size());
  EXPECT_NEAR(e.guard().curDst, e.guard().Speed * (e.now() - start - stood), 0.2);
  EXPECT_FALSE(e.h.RunUntil([&] { return e.WarningShown(); }, 6)) << "none after the schedule's last";
}

TEST(EscapeGuard, HeSeesOnlyBetweenTurningAndTurningBack) {
  Escape e(EscapeLevel(1));
  e.StartPlaying();
  ASSERT_TRUE(e.UntilWarning());
  const double warned = e.now();
  const float coneBefore = e.guard().viewArea->transform().localEulerAngles().y;
  std::vector<std::pair<double, bool>> seen;
  const YueYuViewCone& cone = *e.guard().viewArea->GetComponent<YueYuViewCone>();
  double warningWent = -1;
  bool coneChecked = false;
  ASSERT_TRUE(e.h.RunUntil(
      [&] {
        seen.push_back({e.now() - warned, e.guard().IsTurnBack});
        // The "!" stays up until the cone turns red.
        if (warningWent >= 0 && !coneChecked) {
          coneChecked = true;
          EXPECT_NE(cone.fan()->tint(), cone.color) << "the cone is turning red as the mark goes";
        }
        if (warningWent < 0 && !e.WarningShown()) warningWent = e.now() - warned;
        if (e.now() - warned < YuJing::kSeeAt - 0.02) {
          EXPECT_TRUE(e.WarningShown()) << e.now() - warned;
        }
        if (std::abs(e.now() - warned - 2.0) < 0.01) {
          // Turned half about while he looks.
          const float y = e.guard().viewArea->transform().localEulerAngles().y;
          EXPECT_NEAR(std::abs(std::remainder(y - coneBefore, 360.0f)), 180, 1) << "the view faces back";
        }
        return e.guard().IsMoving;
      },
      5));
  for (auto [t, looking] : seen) {
    if (t < YuJing::kSeeAt - 0.02 || (t > YuJing::kUnseeAt + 0.02)) {
      EXPECT_FALSE(looking) << t;
    }
    if (t > YuJing::kSeeAt + 0.02 && t < YuJing::kUnseeAt - 0.02) {
      EXPECT_TRUE(looking) << t;
    }
  }
  EXPECT_NEAR(warningWent, YuJing::kSeeAt, 0.02) << "the mark stays up until he sees";
  EXPECT_NEAR(e.now() - warned, YuJing::kWalkAt, 0.03) << "walks on 3.7 s after the warning";
  const float y = e.guard().viewArea->transform().localEulerAngles().y;
  EXPECT_NEAR(std::abs(std::remainder(y - coneBefore, 360.0f)), 0, 1) << "the view faces ahead again";
  EXPECT_TRUE(e.InState("PeekLeft")) << "the prisoner peeks out when he walks on";
}

TEST(EscapeGuard, ASecondCatchWithinTwoSecondsPlaysNothing) {
  Escape e(EscapeLevel(1));
  // Before play nothing is over: the guard may be told to catch. Caught while looking back, he
  // turns his back to the prisoner (his looking-back pose then faces him).
  e.guard().FindPlayer(false);
  const double first = e.guard().lastFindTime;
  EXPECT_GE(first, 0);
  e.h.Advance(1);
  EXPECT_TRUE(e.GuardIn("ChuiShao"));
  const engine::Vec3 toPrisoner = e.prisoner().transform().position() - e.guard().transform().position();
  EXPECT_LT(glm::dot(e.guard().entityTrans()->forward(), glm::normalize(toPrisoner)), -0.9f);
  e.guard().FindPlayer(true);
  EXPECT_EQ(e.guard().lastFindTime, first) << "within 2 s: ignored";
  e.h.Advance(0.3);
  EXPECT_FALSE(e.GuardIn("ChuiShao_Zheng"));
  e.h.Advance(0.8);
  e.guard().FindPlayer(true);
  EXPECT_GT(e.guard().lastFindTime, first);
  e.h.Advance(0.3);
  EXPECT_TRUE(e.GuardIn("ChuiShao_Zheng")) << "the later catch plays";
}

// The test levels: 1 has no look-back schedule, 3 a guard who starts 3 units ahead with a look-back
// due 1 s after the first (which holds him 3.7 s).
TEST(EscapeGuard, WithoutAScheduleHeNeverLooksBack) {
  Escape e(1, {}, TestContent());
  e.StartPlaying();
  EXPECT_TRUE(e.guard().turnBackTime.empty());
  EXPECT_FALSE(e.h.RunUntil([&] { return e.WarningShown() || e.guard().IsTurnBack; }, 12));
  EXPECT_TRUE(e.guard().IsMoving);
}

TEST(EscapeGuard, ALookBackDueDuringAnotherFollowsAsSoonAsHeWalks) {
  Escape e(3, {}, TestContent());
  e.StartPlaying();
  ASSERT_EQ(e.guard().turnBackTime, (std::vector<float>{2, 1, 5}));
  const double start = e.guard().startTime;
  ASSERT_TRUE(e.UntilWarning());
  EXPECT_NEAR(e.now() - start, 2, 0.05);
  ASSERT_TRUE(e.h.RunUntil([&] { return e.guard().IsMoving; }, 5));
  const double walked = e.now();
  EXPECT_NEAR(walked - start, 2 + YuJing::kWalkAt, 0.05);
  ASSERT_TRUE(e.h.RunUntil([&] { return !e.WarningShown(); }, 2));
  ASSERT_TRUE(e.UntilWarning(2));
  EXPECT_NEAR(e.now(), walked, 0.05) << "the second was due at 3 s: it comes the moment he walks";
  // The third was due 2 + 1 + 5 s after the start, while he still stood for the second: it too
  // comes the moment he walks, and then the schedule is spent.
  ASSERT_TRUE(e.h.RunUntil([&] { return !e.WarningShown(); }, 2));
  ASSERT_TRUE(e.UntilWarning(10));
  EXPECT_NEAR(e.now() - walked, YuJing::kWalkAt, 0.05);
  ASSERT_TRUE(e.h.RunUntil([&] { return !e.WarningShown(); }, 2));
  EXPECT_FALSE(e.h.RunUntil([&] { return e.WarningShown(); }, 8)) << "no fourth";
}

TEST(EscapeGuard, ATapBeforeHeIsFarEnoughAwayDoesNothing) {
  Escape e(3, {}, TestContent());
  e.StartPlaying();
  ASSERT_LT(e.m().dst, 6.0f) << "he starts close by";
  e.TapScreen();
  e.h.Step();
  EXPECT_FALSE(e.prisoner().IsMoving);
  EXPECT_EQ(e.m().hideIndex, 1);
  EXPECT_EQ(e.m().yuJingIndex, 0) << "no allowance while he is within 6 units";
  ASSERT_TRUE(e.h.RunUntil([&] { return e.m().dst > 6; }, 2));
  EXPECT_EQ(e.m().yuJingIndex, 1) << "one frame far away allows the first move";
  e.TapScreen();
  EXPECT_TRUE(e.prisoner().IsMoving);
  EXPECT_EQ(e.m().hideIndex, 2);
}
