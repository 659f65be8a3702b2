// The money throw on the main scene, played with the finger on the screen's touch area: paying
// the inmates, being caught, hiding, the second chance and the first level's tutorial.
#include "money_fixture.h"

#include "engine/anim/animator.h"
#include "engine/audio/audio.h"
#include "engine/render/field_of_vision.h"
#include "engine/render/render_system.h"
#include "engine/ui/image.h"
#include "game/services/audio_manager.h"

using namespace lockup;
using namespace lockup::testing;

namespace {

// The first money throw of the table, the level that shows the tutorial hand; 0 when the table has
// none, which the tests assert against before they start.
int Tutorial() {
  auto levels = MoneyLevels();
  return levels.empty() ? 0 : levels.front();
}
int Patrol() {
  auto levels = MoneyLevels();
  return levels.size() < 2 ? 0 : levels[1];
}

// The arguments of the vibrate calls the host has recorded, oldest first. The list grows over the
// whole game, so a later check has to include the earlier buzzes.
std::vector<Event> Buzz(Throw& t) {
  std::vector<Event> out;
  for (auto& c : t.host().CallsTo("vibrate")) out.push_back(c.args);
  return out;
}

// Waits until the officer has stopped and is looking with his cone open.
bool UntilLooking(Throw& t, JingChaController& j, double timeout = 20) {
  return t.h.RunUntil([&] { return j.IsLooking(); }, timeout);
}

}  // namespace

TEST(MoneyThrow, PayingEveryInmateWins) {
  ASSERT_GT(Tutorial(), 0) << "the level table has no money throw";
  Throw t(Tutorial());
  t.StartPlaying();
  EXPECT_EQ(t.h.engine().Get<engine::QualitySettings>().shadowDistance, ZhaoYuYouManager::kShadowDistance);
  EXPECT_FALSE(t.m().IsStart);
  EXPECT_TRUE(t.h.Find("Canvas/ZhaoYuYou/Hint")) << "the press hint waits for the first touch";
  t.Distract();
  YuYouCtrl& first = t.inmate(0);
  t.AimAt(first);
  EXPECT_TRUE(t.player().isShen);
  // AimAt takes four frames, one press and three moves, far less than the one-second delay.
  EXPECT_FALSE(t.player().IsAim()) << "leaning takes a second before the reticle aims";
  EXPECT_TRUE(t.player().cameraAnim->GetBool("IsShen"));
  t.Hold(first, 0.9);
  // The 0.9 s hold and the frames of AimAt together still stop short of the delay, so the reticle
  // has been on him without counting.
  EXPECT_FLOAT_EQ(first.curProgressTime, 0) << "no progress before aiming";
  // Halfway: the cue sound and a buzz, once.
  t.Hold(first, 0.15 + first.progressTime * 0.5);
  EXPECT_TRUE(first.isMid);
  ASSERT_TRUE(AudioManager::Instance()->SingleVoice("16_GuanChaOK"));
  EXPECT_EQ(Buzz(t), (std::vector<Event>{{30, 10}}));
  EXPECT_TRUE(first.anima->GetBool("ShenShou")) << "the inmate reaches out under the reticle";
  // The two fills follow one another: at the halfway mark the first is full and the second has
  // just begun.
  EXPECT_GT(t.page().aimProgress->fillAmount, 0.99f);
  EXPECT_GT(t.page().aimProgress1->fillAmount, 0.0f);
  t.Hold(first, first.progressTime * 0.5 + 0.1);
  ASSERT_TRUE(first.isFinish);
  EXPECT_EQ(t.m().yuYouCount, 1);
  EXPECT_EQ(t.m().curCount, 1);
  EXPECT_EQ(Buzz(t), (std::vector<Event>{{30, 10}, {30, 10}})) << "the halfway cue and the payment";
  EXPECT_TRUE(t.player().isThrowMoney);
  EXPECT_TRUE(t.player().cash->activeSelf());
  EXPECT_TRUE(t.page().green->activeSelf()) << "the success mark";
  // The bundle flies in an arc above the line from the eye to the inmate.
  t.h.Advance(t.player().cashFlyTime * 0.5);
  const engine::Vec3 mid = t.player().cash->transform().position();
  EXPECT_GT(mid.y, t.player().cashStartPos.y + 1) << "the arc rises";
  // The finger lifts while the bundle is in the air, which must not stop the flight or take back
  // the payment.
  t.Up();
  EXPECT_FALSE(t.player().isShen);
  // Half of the flight has passed already, so this leaves time for the landing and for the inmate
  // to go.
  t.h.Advance(t.player().cashFlyTime + 2.1);
  EXPECT_FALSE(first.object().activeSelf()) << "paid and gone";
  EXPECT_FALSE(t.player().isThrowMoney);
  EXPECT_FALSE(t.player().cash->activeSelf());

  YuYouCtrl& second = t.inmate(1);
  t.Distract();
  t.AimAt(second);
  // He pulled back in between, so the delay runs again; 1.1 s covers it with a little to spare.
  t.Hold(second, 1.1 + second.progressTime);
  ASSERT_TRUE(second.isFinish);
  // The round ends on the last payment itself, while the result screen follows 3 s later, hence
  // the wait of 3.5 s below.
  EXPECT_TRUE(t.m().IsEnd);
  EXPECT_FALSE(t.h.Find("Canvas/Final")) << "the result waits 3 s";
  ASSERT_TRUE(t.h.WaitUntilShown("Canvas/Final/Completed", 3.5));
  EXPECT_EQ(t.StoredLevel(), Tutorial() + 1);
  EXPECT_TRUE(t.Logged({"Level1-50", "level_complete", std::to_string(Tutorial())}));
  // A win logs level_complete alone; level_try belongs to a loss.
  EXPECT_FALSE(t.Logged({"Level1-50", "level_try", std::to_string(Tutorial())}));
}

TEST(MoneyThrow, CaughtWhileAimingBeforeAnyPaymentIsAPlainLoss) {
  Throw t(Tutorial());
  t.StartPlaying();
  JingChaController& j = t.officer();
  ASSERT_TRUE(t.h.RunUntil([&] { return j.isShowHint; }, 10)) << "a warning comes before he looks";
  EXPECT_TRUE(t.page().isShowPoliceTip);
  EXPECT_TRUE(t.page().policeItem->activeSelf());
  EXPECT_EQ(j.currState, State::idle) << "the standing officer warns half a second before he looks";
  t.AimAt(t.inmate(0));
  // Hold leaves the finger down, so the player goes on aiming while the officer turns and opens
  // his cone.
  t.Hold(t.inmate(0), 1.1);
  ASSERT_TRUE(t.player().IsAim());
  ASSERT_TRUE(UntilLooking(t, j));
  t.h.Step(2);
  // A check on the level's data: were the first look aimed elsewhere, the catch expected below
  // could not happen.
  ASSERT_LT(j.SightAngle(), j.angleYRedRange) << "the level's first look is straight at the player";
  EXPECT_TRUE(t.m().IsEnd);
  EXPECT_TRUE(j.isFinished);
  EXPECT_FALSE(j.isSafeArea) << "the cone turns strong";
  EXPECT_FALSE(t.page().aim->activeSelf()) << "the reticle goes";
  EXPECT_TRUE(t.page().redArea->object().activeSelf());
  EXPECT_EQ(t.m().curCount, 0);
  // The cone that caught him is drawn reaching his feet, and stays strong while the officer runs.
  for (size_t i = 0; i < 2; ++i) {
    engine::SceneObject& cone = *j.viewRens[i];
    const auto* fan = cone.GetComponent<engine::FieldOfVisionRenderer>();
    ASSERT_TRUE(fan);
    // The distance is taken along the ground, since the fan lies flat while the eye is higher up.
    // The fan's radius is in its own units, so it is multiplied by the world scale: a radius of 3
    // at scale 2 reaches 6.
    engine::Vec3 d = t.m().PlayerPos() - cone.transform().position();
    d.y = 0;
    EXPECT_GT(fan->radius() * cone.transform().lossyScale().z, glm::length(d)) << cone.name() << " reaches the player";
  }
  const engine::Vec3 from = j.transform().position();
  // Six samples 0.3 s apart cover 1.8 s, and the distance he ran is measured after the last of
  // them.
  for (int i = 0; i < 6; ++i) {
    t.h.Advance(0.3);
    EXPECT_TRUE(j.viewArea->activeInHierarchy()) << "the cone stays up at " << i;
    EXPECT_EQ(JingChaController::ConeColor(*j.viewRens[0]), JingChaController::viewRensColorUnSafe) << i;
  }
  EXPECT_NEAR(glm::length(j.transform().position() - from), JingChaController::kRunDistance, 0.3);
  ASSERT_TRUE(t.h.WaitUntilShown("Canvas/Final/Failed", 3));
  // The retry button may come up later than the screen itself, so its absence counts only after a
  // further wait.
  t.h.Advance(3);
  EXPECT_FALSE(t.h.Find("Canvas/Final/BtnAdRetry")) << "no second chance without a payment";
  EXPECT_TRUE(t.Logged({"Level1-50", "level_try", std::to_string(Tutorial())}));
  EXPECT_EQ(t.StoredLevel(), Tutorial());
}

TEST(MoneyThrow, HidingOrAShortPressIsNeverCaughtButTheConeStillTurnsStrong) {
  Throw t(Tutorial());
  t.StartPlaying();
  JingChaController& j = t.officer();
  ASSERT_TRUE(UntilLooking(t, j));
  t.h.Step(2);
  // The look has to cover the player, or going uncaught would prove nothing about hiding.
  ASSERT_LT(j.SightAngle(), j.angleYRedRange);
  EXPECT_FALSE(j.isSafeArea) << "strong while it covers the player, aiming or not";
  // A press shorter than a second leans out but never aims.
  t.Down(engine::Vec2(360, 500));
  t.h.Advance(0.8);
  EXPECT_FALSE(t.player().IsAim());
  t.Up();
  // Together with the 0.8 s of the press this passes the one-second mark, so a delay that kept
  // running after the release would show up as a catch.
  t.h.Advance(1.5);
  EXPECT_FALSE(t.m().IsEnd);
  EXPECT_FALSE(j.isFinished);
  EXPECT_FALSE(t.h.Find("Canvas/Final"));
}

TEST(MoneyThrow, CaughtAfterAPaymentOffersASecondChanceThatKeepsThePaidInmates) {
  ASSERT_GT(Patrol(), 0);
  Throw t(Patrol());
  t.StartPlaying();
  ASSERT_GE(t.m().jingChas.size(), 2u);
  t.Distract();
  YuYouCtrl& first = t.inmate(0);
  t.AimAt(first);
  t.Hold(first, 1.1 + first.progressTime);
  ASSERT_TRUE(first.isFinish);
  // Keep aiming and let the first officer look straight at the player.
  JingChaController& a = t.officer(0);
  // Distract had set this timer far back; putting it at the idle time makes him stop and look now.
  a.timer = a.timeDataArr[0].idleTime;
  // The angle is an offset from the player's bearing, so 0 turns the cone straight at him whatever
  // the level says.
  a.timeDataArr[size_t(a.timeDataIndex)].dataArr[0].angleY = 0;
  ASSERT_TRUE(t.h.RunUntil([&] {
    // The finger follows the second inmate on every frame and is not lifted, so the player is
    // still aiming when the cone opens.
    t.Move(t.FingerFor(t.inmate(1)));
    return t.m().IsEnd;
  }, 5));
  EXPECT_TRUE(a.isFinished);
  EXPECT_TRUE(t.officer(1).isFinished) << "every officer is finished";
  ASSERT_TRUE(t.h.WaitUntilShown("Canvas/Final/BtnAdRetry", 8)) << "a second chance after a payment";
  // The loss is not logged yet, because the second chance can still turn this try into a win.
  EXPECT_FALSE(t.Logged({"Level1-50", "level_try", std::to_string(Patrol())}));
  t.Up();

  // The host's answers are set up before the tap: a video is ready, and showing it is followed by
  // the closing callback that lets the game go on.
  t.host().Answer("internalIsVideoAdsReady", true);
  t.host().PostAfter("internalShowVideoAds", "VideoAdsClosedCallBack", "video");
  // Kept so that the check below can tell the same manager going on from a level built anew.
  ZhaoYuYouManager* game = &t.m();
  ASSERT_TRUE(t.Tap("Canvas/Final/BtnAdRetry"));
  ASSERT_TRUE(t.h.WaitUntilShown(kScreen));
  ASSERT_TRUE(t.h.WaitUntilHidden("Canvas/Final"));
  // The state is checked once the fade has gone, when the switch back to play is over.
  ASSERT_TRUE(t.h.WaitUntilHidden("Canvas/Common/Fade"));
  EXPECT_EQ(&t.m(), game) << "the same level goes on";
  EXPECT_FALSE(t.m().IsEnd);
  EXPECT_FALSE(t.player().isShen);
  EXPECT_FALSE(t.page().aim->activeSelf()) << "the reticle waits for the next lean";
  EXPECT_FALSE(t.page().redArea->object().activeSelf());
  EXPECT_EQ(t.m().yuYouCount, 1);
  EXPECT_FALSE(first.object().activeSelf()) << "the paid inmate stays gone";
  for (auto& j : t.m().jingChas) {
    EXPECT_FALSE(j->isFinished);
    EXPECT_NE(j->currState, State::observe);
  }
  EXPECT_EQ(a.currState, State::patrol) << "the walking officer starts his loop again";
  EXPECT_EQ(a.lastMovePointIndex, 0);
  EXPECT_EQ(a.movePointIndex, 1);
  EXPECT_LT(a.patrolTimer, 2) << "a fresh segment timer";
  // The place and the timer have to agree: 0.5 s into the segment at a speed of 2, he would be 1
  // unit from point 0.
  EXPECT_NEAR(glm::length(a.transform().position() - a.movePoints[0]->transform().position()),
              a.patrolTimer * JingChaController::moveSpeed, 0.05) << "walking from point 0";
  // The rest can still be paid.
  for (size_t i = 1; i < t.m().yuYous.size(); ++i) {
    t.Distract();
    t.AimAt(t.inmate(i));
    t.Hold(t.inmate(i), 1.1 + t.inmate(i).progressTime);
    ASSERT_TRUE(t.inmate(i).isFinish) << i;
    // Lifting the finger makes the next AimAt a new press, which is why each hold includes the aim
    // delay again.
    t.Up();
  }
  ASSERT_TRUE(t.h.WaitUntilShown("Canvas/Final/Completed", 4));
  EXPECT_TRUE(t.Logged({"Level1-50", "level_complete", std::to_string(Patrol())}));
}

TEST(MoneyThrow, ReleasingStopsProgressWhichCountsOnTheNextAim) {
  Throw t(Tutorial());
  t.StartPlaying();
  t.Distract();
  YuYouCtrl& y = t.inmate(0);
  t.AimAt(y);
  t.Hold(y, 1.0 + y.progressTime * 0.4);
  t.Up();
  const float kept = y.curProgressTime;
  EXPECT_GT(kept, 0);
  t.h.Advance(1);
  EXPECT_FLOAT_EQ(y.curProgressTime, kept);
  EXPECT_FALSE(y.anima->GetBool("ShenShou"));
  EXPECT_EQ(t.page().aimProgress->fillAmount, 0) << "the ring empties while not aiming";
  t.Distract();
  t.AimAt(y);
  // Long enough for the missing 60% but not for a fresh start. With a progressTime of 2, about 1.4
  // s of aiming is left after the delay: the missing 1.2 s fits in, a full 2 s would not.
  t.Hold(y, 1.1 + y.progressTime * 0.6 + 0.1);
  EXPECT_TRUE(y.isFinish);
}

TEST(MoneyThrow, TheTutorialHandShowsOnlyOnTheFirstLevelOfTheKind) {
  struct Case {
    int level;
    bool hand;
  } cases[] = {{Tutorial(), true}, {Patrol(), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    ASSERT_GT(c.level, 0);
    Throw t(c.level);
    // This holds on the second level as well: the value names the first level of the kind, not the
    // one being played.
    EXPECT_EQ(Global::Instance()->firstZhaoYuYou, Tutorial());
    t.StartPlaying();
    EXPECT_EQ(t.page().hand->object().activeSelf(), c.hand);
    if (!c.hand) continue;
    EXPECT_FLOAT_EQ(t.page().hand->transform().localEulerAngles().z, 130);
    t.h.Advance(0.35);
    EXPECT_LT(t.page().hand->anchoredPosition.y, 168) << "the hand moves down and up";
    t.Down(engine::Vec2(360, 500));
    // The hint and the hand go at different times, so the first look comes just after the hint's
    // half second and the second one 2.5 s later.
    t.h.Advance(0.6);
    EXPECT_FALSE(t.h.Find("Canvas/ZhaoYuYou/Hint")) << "the hint goes half a second after the press";
    EXPECT_TRUE(t.page().hand->object().activeSelf()) << "the hand stays a little longer";
    t.h.Advance(2.5);
    EXPECT_FALSE(t.page().hand->object().activeSelf());
  }
}

TEST(MoneyThrow, TheBotWinsEveryVariantWithAPersonsReactionForSeedsOneToTen) {
  // The inmates' glances are drawn from the seed, and so is the bot's reaction time.
  for (int level : MoneyLevels()) {
    int wins = 0;
    double slowest = 0;
    for (uint64_t seed = 1; seed <= 10; ++seed) {
      SCOPED_TRACE("level " + std::to_string(level) + " seed " + std::to_string(seed));
      engine::testing::TempDir dir;
      // The level is written before the harness starts, so every seed begins on a clean folder at
      // the same level.
      engine::Prefs::Open(dir.path() / "prefs.db")->SetInt("CurLevel", level);
      engine::testing::HarnessOptions o;
      o.dataDir = dir.path();
      o.seed = seed;
      Harness h(Definition(), o);
      ASSERT_TRUE(h.WaitUntilHidden("Canvas/Common/Fade"));
      ASSERT_TRUE(h.WaitUntilShown("Canvas/Main/BtnPlay"));
      h.Advance(0.5);
      ASSERT_TRUE(h.Press("Canvas/Main/BtnPlay"));
      ASSERT_TRUE(h.WaitUntilShown(kScreen));
      auto bot = MiniGameKinds::MakeBot(12);
      ASSERT_TRUE(bot);
      const double start = h.time();
      // Stays -1 until the round ends, then keeps the time of the first frame that saw the end, so
      // the printed figure leaves out the wait for the result screen.
      double paid = -1;
      const bool ended = h.RunUntil(
          [&] {
            // The bot acts from inside the polled condition, once per poll, as it does not run by
            // itself in the harness.
            bot->Update(h.engine());
            if (paid < 0 && ZhaoYuYouManager::Instance() && ZhaoYuYouManager::Instance()->IsEnd) paid = h.time();
            // The result screen comes up after a win or a loss, so a lost round ends the wait as
            // well and is told apart afterwards.
            return h.Find("Canvas/Final") != nullptr;
          },
          120);
      ASSERT_TRUE(ended);
      const bool won = h.Find("Canvas/Final/Completed") != nullptr;
      // An expectation, not an assertion, so that one lost seed still lets the others run and be
      // counted.
      EXPECT_TRUE(won) << bot->Summary();
      if (won) {
        ++wins;
        slowest = std::max(slowest, paid - start);
      }
    }
    EXPECT_EQ(wins, 10) << "level " << level;
    std::printf("money level %d: %d of 10 won, the slowest in %.1f s\n", level, wins, slowest);
  }
}

TEST(MoneyThrow, TheReticleShowsOnlyWhileThePlayerLeansOut) {
  Throw t(Tutorial());
  t.StartPlaying();
  t.Distract();
  EXPECT_FALSE(t.page().aim->activeInHierarchy()) << "hidden behind cover";
  t.Down(engine::Vec2(360, 500));
  EXPECT_TRUE(t.page().aim->activeInHierarchy()) << "shown as he leans out";
  // Past the one-second delay, so the reticle is seen to stay when leaning turns into aiming.
  t.h.Advance(1.2);
  EXPECT_TRUE(t.page().aim->activeInHierarchy());
  t.Up();
  EXPECT_FALSE(t.page().aim->activeInHierarchy()) << "gone as he pulls back";
}

TEST(MoneyThrow, AnInmateCountsUnderTheReticleAnywhereOnHisBody) {
  // Heights on the inmate, in world units from his feet; and beside him, where nothing of him is.
  struct Case {
    const char* where;
    engine::Vec3 offset;
    bool counts;
  };
  // The last case has the same height as the knees and differs by 1.4 units sideways, so a miss
  // there comes from the width alone.
  const std::vector<Case> cases{{"chest", {0, YuYouCtrl::kCenterHeight, 0}, true},
                                {"knees", {0, 0.45f, 0}, true},
                                {"head", {0, 1.75f, 0}, true},
                                {"beside his knees", {1.4f, 0.45f, 0}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    Throw t(Tutorial());
    t.StartPlaying();
    t.Distract();
    YuYouCtrl& y = t.inmate(0);
    // The reticle keeps a distance from the finger, so that distance is taken off the target. With
    // the finger at (360, 400), the reticle at (360, 600) and the target at (300, 700), the finger
    // goes to (300, 500). It is worked out again each frame because the view moves during the
    // lean.
    auto fingerFor = [&] {
      const engine::Vec2 target(t.player().mCam->WorldToScreenPoint(y.transform().position() + c.offset));
      return target - (engine::Vec2(t.page().AimScreenPos()) - t.finger);
    };
    t.Down(engine::Vec2(360, 400));
    // Two seconds are one of delay and about one of counting, so a hit ends well above 0.5.
    const double end = t.h.time() + 2;
    while (t.h.time() < end) t.Move(fingerFor());
    if (c.counts) {
      EXPECT_GT(y.curProgressTime, 0.5f);
    } else {
      // Exactly zero: what the reticle passes over on its way, before the delay is up, must not
      // count either.
      EXPECT_EQ(y.curProgressTime, 0.0f);
    }
  }
}
