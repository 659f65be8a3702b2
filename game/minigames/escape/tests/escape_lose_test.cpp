// The ways to lose an escape, each played through the pointer: moving while the guard looks back
// (a tap during his warning, a tap while he looks), getting in front of him, the time running out.
#include "escape_fixture.h"

#include "engine/ui/image.h"
#include "game/minigames/person_reaction.h"

using namespace lockup;
using namespace lockup::testing;

namespace {

// What every loss shows: the outcome event, the caught prisoner, the result screen 2 s later
// with a plain retry and no second chance.
void ExpectLost(Escape& e, int level, const std::string& name, int logged, const char* prisonerState) {
  // Call this right after the loss. The check that Canvas/Final is absent runs 0.3 s in, so a
  // caller that had already let about 2 s pass would find the result on screen.
  EXPECT_FALSE(e.m().IsGameStart);
  EXPECT_TRUE(e.m().IsGameOver);
  EXPECT_TRUE(e.prisoner().isLose);
  EXPECT_TRUE(e.Logged({"YueYu", name, std::to_string(logged)})) << "the loss logs the spot last moved towards";
  EXPECT_FALSE(e.guard().anim->GetBool("CanTurnBack")) << "the game's end stops his turning";
  e.h.Advance(0.3);
  EXPECT_TRUE(e.InState(prisonerState));
  EXPECT_FALSE(e.h.Find("Canvas/Final")) << "the result waits for the loss to play";
  ASSERT_TRUE(e.h.WaitUntilShown("Canvas/Final/Failed", 2.5));
  EXPECT_TRUE(Global::lockFailed);
  // The long wait gives a late retry button time to appear; checked at once, its absence would
  // prove little.
  e.h.Advance(3);
  EXPECT_FALSE(e.h.Find("Canvas/Final/BtnAdRetry")) << "no second chance";
  EXPECT_EQ(e.StoredLevel(), level);
  int outcomes = 0;
  for (auto& ev : e.Events()) outcomes += ev[0].AsString("") == "YueYu";
  EXPECT_EQ(outcomes, 1) << "one outcome event, however many rules caught him";
}

}  // namespace

TEST(EscapeLose, ATapAsTheWarningShowsIsSafeALateOneIsCaughtWhenHeTurns) {
  // Every move is shorter than the warning: a person who taps as the "!" comes up (the tap landing
  // up to a slow reaction later) is back in cover before the guard sees; a tap well into the
  // warning is still on the way when he looks.
  struct Case {
    double tapAfter;  // seconds after the "!" shows
    bool caught;
  };
  const int level = EscapeLevel(1);
  for (Case c : {Case{0.02, false}, Case{PersonReaction::kMean + PersonReaction::kSpread, false}, Case{0.7, true}}) {
    SCOPED_TRACE(c.tapAfter);
    Escape e(level);
    e.StartPlaying();
    ASSERT_TRUE(e.UntilWarning());
    const double warned = e.now();
    EXPECT_FALSE(e.guard().IsMoving) << "he stops to look back";
    EXPECT_EQ(e.host().CallsTo("vibrate").size(), 1u);
    EXPECT_FALSE(e.Sounding("14_JiaoBu04")) << "he stands still";
    e.h.Advance(c.tapAfter - (e.now() - warned));
    ASSERT_FALSE(e.guard().IsTurnBack) << "not looking yet";
    e.TapScreen();
    ASSERT_TRUE(e.prisoner().IsMoving) << "the warning still lets him go";
    if (!c.caught) {
      ASSERT_TRUE(e.h.RunUntil([&] { return !e.prisoner().IsMoving; }, 2));
      EXPECT_LT(e.now() - warned, YuJing::kSeeAt) << "in cover before he sees";
      EXPECT_TRUE(e.WarningShown()) << "the warning is still up";
      e.h.Advance(YuJing::kWalkAt);
      EXPECT_FALSE(e.m().IsGameOver);
      EXPECT_EQ(e.m().hideIndex, 2);
      continue;
    }
    ASSERT_TRUE(e.h.RunUntil([&] { return e.m().IsGameOver; }, 3));
    EXPECT_NEAR(e.now() - warned, YuJing::kSeeAt, 0.05) << "caught the moment he looks";
    EXPECT_TRUE(e.guard().IsTurnBack);
    EXPECT_FALSE(e.Sounding("failed"));
    EXPECT_FALSE(Global::lockFailed);
    e.h.Advance(0.45);
    EXPECT_FALSE(e.Sounding("failed")) << "the catch plays first";
    e.h.Advance(0.1);
    EXPECT_TRUE(e.Sounding("failed"));
    EXPECT_TRUE(Global::lockFailed);
    EXPECT_TRUE(e.GuardIn("ChuiShao")) << "he whistles in his looking-back pose";
    ExpectLost(e, level, "Level_10_1", 1, "Caught");
  }
}

TEST(EscapeLose, ATapWhileHeLooksBackStepsOutOfCoverAndLoses) {
  const int level = EscapeLevel(1);
  Escape e(level);
  e.StartPlaying();
  ASSERT_TRUE(e.h.RunUntil([&] { return e.guard().IsTurnBack; }, 20));
  const engine::Vec3 hidden = e.prisoner().transform().position();
  e.TapScreen();
  EXPECT_FALSE(e.m().IsGameStart) << "over at the tap";
  EXPECT_EQ(e.m().hideIndex, 1) << "no move allowed";
  EXPECT_TRUE(e.prisoner().IsMoving);
  // The time for the sidestep is its length over his speed; the extra 0.1 s covers frame rounding.
  e.h.Advance(e.prisoner().sideOffset / e.prisoner().speed + 0.1);
  EXPECT_NEAR(glm::length(e.prisoner().transform().position() - hidden), e.prisoner().sideOffset, 1e-3f)
      << "one step out of cover, into view";
  // A tap after the loss must change nothing: ExpectLost still counts a single outcome event, and
  // the logged spot stays 0 because hideIndex never left 1.
  e.TapScreen();
  ExpectLost(e, level, "Level_10_1", 0, "Caught");
}

TEST(EscapeLose, GettingInFrontOfTheGuardLoses) {
  Escape e(1, {}, TestContent());  // a slow guard and a far first spot
  e.StartPlaying();
  ASSERT_TRUE(e.UntilMayMove());
  e.TapScreen();
  ASSERT_TRUE(e.h.RunUntil([&] { return e.m().IsGameOver; }, 6));
  const engine::Vec3 toPrisoner = e.prisoner().transform().position() - e.guard().transform().position();
  // Together with the next check this puts the prisoner less than 0.2 units ahead of the guard
  // along the world's forward axis when the game ends.
  EXPECT_GT(glm::dot(toPrisoner, engine::math::kForward), 0) << "passed him";
  EXPECT_LT(toPrisoner.z, 0.2f) << "caught as soon as he passed";
  e.h.Advance(0.4);
  EXPECT_TRUE(e.GuardIn("ChuiShao_Zheng"));
  // FindPlayer(true) turns the guard over 0.3 s, so the 0.4 s wait above lets the turn finish
  // before his facing is measured.
  EXPECT_GT(glm::dot(e.guard().entityTrans()->forward(), glm::normalize(toPrisoner)), 0.9f) << "he turned to face him";
  ExpectLost(e, 1, "Level_10_90", 1, "Caught");
}

TEST(EscapeLose, TheClockEmptiesRedAndTheTimeOutLoses) {
  const int level = EscapeLevel(1);
  Escape e(level);
  e.StartPlaying();
  const float limit = e.m().gameTime;
  e.h.Advance(limit / 2);
  // Half the time left gives 0.5 * 0.93 + 0.07 = 0.535, because the dial spends its lowest 7% on
  // no time at all.
  EXPECT_NEAR(e.page().progress->fillAmount, 0.5f * 0.93f + 0.07f, 0.01f);
  EXPECT_GT(e.page().progress->color.r, 0.99f);
  EXPECT_NEAR(e.page().progress->color.g, 0.5f, 0.02f) << "half way from white to red";
  ASSERT_TRUE(e.h.RunUntil([&] { return e.m().IsGameOver; }, limit));
  EXPECT_NEAR(e.now() - e.m().startTime, limit, 0.05);
  EXPECT_NEAR(e.page().progress->fillAmount, 0.07f, 0.01f) << "the dial never empties";
  EXPECT_TRUE(e.page().timeout->activeSelf()) << "the time-out banner";
  // A catch sets this flag about half a second late; a time-out has no catch to play first.
  EXPECT_TRUE(Global::lockFailed) << "at once on a time out";
  EXPECT_TRUE(e.Sounding("failed"));
  e.h.Step(2);
  EXPECT_TRUE(e.InState("ForceLose"));
  ExpectLost(e, level, "Level_10_1", 0, "ForceLose");
}
