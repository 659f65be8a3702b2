// Dodgeball matches on the main scene, played with drags on the match's touch area.
#include "dodgeball_fixture.h"

#include "engine/anim/animator.h"
#include "engine/render/render_system.h"
#include "game/rewards/charater_skin.h"

using namespace lockup;
using namespace lockup::testing;

// Reaching the Completed screen takes all four AI runners knocked out, as a single one over the
// far line would lose the match.
TEST(DodgeballMatch, ThrowingModeTheBottlePicksThePlayerAndHittingAllFourWins) {
  const int level = First(true);
  ASSERT_GT(level, 0) << "the level table has no throwing-mode dodgeball level";
  Match f(level);
  f.StartPlaying();
  EXPECT_EQ(f.h.engine().Get<engine::QualitySettings>().shadowDistance, ZaRenManager::kShadowDistance);
  // Five places share the circle, 72 degrees apart, so a player at place 2 needs an angle of 144.
  EXPECT_FLOAT_EQ(f.m().spinBottle->angle, 72.0f * float(f.m().playerPlace())) << "the bottle points at the player";
  f.UntilLive();
  EXPECT_TRUE(f.h.Find("Canvas/ZaLanQiu/Hint1"));
  EXPECT_FALSE(f.h.Find("Canvas/ZaLanQiu/Hint2"));
  EXPECT_FALSE(f.player().isRunner) << "the player throws";
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(f.ai(i).isRunner);
  ASSERT_TRUE(f.BotUntil([&] { return f.h.Find("Canvas/Final/Completed") != nullptr; }));
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(f.ai(i).IsDead) << "runner " << i;
  EXPECT_GE(f.Vibrations(40, 15), 4) << "every hit buzzes";
  EXPECT_EQ(f.StoredLevel(), level + 1);
  EXPECT_TRUE(f.Logged({"Level1-50", "level_complete", std::to_string(level)}));
}

TEST(DodgeballMatch, ThrowingModeARunnerOverTheFarLineLosesWithASecondChanceThatRestartsOnlyTheFinishers) {
  const int level = First(true);
  ASSERT_GT(level, 0);
  Match f(level);
  f.StartPlaying();
  f.UntilLive();
  EXPECT_TRUE(f.Playing("BGM loop"));
  // Nobody throws: the first runner over the far line ends the match.
  ASSERT_TRUE(f.h.RunUntil([&] { return !f.m().IsStart(); }, 20));
  int finished = 0;
  for (int i = 0; i < 4; ++i) finished += f.ai(i).BasePos().z > f.m().runDst;
  EXPECT_EQ(finished, 1) << "the match ends at the first crossing";
  EXPECT_FALSE(f.Playing("BGM loop"));
  EXPECT_FALSE(f.m().AimLineShown());
  EXPECT_FALSE(f.h.Find("Canvas/Final")) << "the result waits two seconds";
  ASSERT_TRUE(f.h.WaitUntilShown("Canvas/Final/Failed", 3));
  ASSERT_TRUE(f.h.WaitUntilShown("Canvas/Final/BtnAdRetry", 2)) << "the second chance is offered";
  EXPECT_FALSE(f.Logged({"Level1-50", "level_try", std::to_string(level)})) << "a loss with a second chance logs no try";
  EXPECT_EQ(f.StoredLevel(), level);

  // Who is over the line, and who still runs, when the player takes the offer.
  f.host().Answer("internalIsVideoAdsReady", true);
  // The host's reply is set up before the tap, because the tap is what asks for the video.
  f.host().PostAfter("internalShowVideoAds", "VideoAdsClosedCallBack", "video");
  // The address is kept for the comparison after the video: a second chance must go on in this
  // object, while BtnRetry after a running-mode loss must lead to a different one.
  ZaRenManager* match = &f.m();
  ASSERT_TRUE(f.Tap("Canvas/Final/BtnAdRetry"));
  std::vector<bool> over(4), running(4);
  ASSERT_TRUE(f.h.RunUntil([&] {
    for (int i = 0; i < 4; ++i) {
      over[size_t(i)] = f.ai(i).BasePos().z > f.m().runDst;
      running[size_t(i)] = f.ai(i).isMoving;
    }
    // The match canvas, runner 0's Base and the removal of the result canvas are awaited together,
    // so the checks that follow see a finished restart and not a halfway one.
    return f.h.Find("Canvas/ZaLanQiu") && f.m().aiRunners[0]->Base && !f.h.Find("Canvas/Final");
  }, 10));
  EXPECT_EQ(&f.m(), match) << "the same match goes on";
  EXPECT_TRUE(f.Logged({"Ads", "Ads_VideoPlaySuccess", "Ads_SecondChance"}));
  EXPECT_TRUE(f.Playing("BGM loop"));
  EXPECT_TRUE(f.h.Find("Canvas/ZaLanQiu/Hint1"));
  int back = 0;
  for (int i = 0; i < 4; ++i) {
    Runner& r = f.ai(i);
    // isMoving sorts the runners in two: those sent back must be alive with z below 0, and the
    // rest must be dead and switched off. A runner that fits neither group fails the test.
    if (r.isMoving) {
      ++back;
      EXPECT_LT(r.BasePos().z, 0) << "runner " << i << " starts again behind the start line";
      EXPECT_FALSE(r.IsDead);
    } else {
      EXPECT_TRUE(r.IsDead) << "runner " << i << " is out";
      EXPECT_FALSE(r.object().activeSelf());
    }
  }
  EXPECT_GE(back, 1) << "the runner that crossed runs again";
  EXPECT_FALSE(f.player().isRunner);
  f.h.Advance(0.5);
  EXPECT_TRUE(f.m().IsStart()) << "the player is ready at the spot again";
  ASSERT_TRUE(f.BotUntil([&] { return f.h.Find("Canvas/Final/Completed") != nullptr; }));
  EXPECT_EQ(f.StoredLevel(), level + 1);
  EXPECT_TRUE(f.Logged({"Level1-50", "level_complete", std::to_string(level)}));
}

TEST(DodgeballMatch, RunningModeTheBottlePicksAnAIThrowerAndCrossingUnhitWins) {
  const int level = First(false);
  ASSERT_GT(level, 0) << "the level table has no running-mode dodgeball level";
  Match f(level);
  f.StartPlaying();
  ZaRenManager& m = f.m();
  ASSERT_GE(m.selectIndex, 0);
  ASSERT_LT(m.selectIndex, 4) << "never the player";
  // Adding 0.5 before the cut to int rounds to the nearest place: 215.99 degrees gives 3.4999 and
  // so place 3, where plain truncation would give 2.
  const int place = m.spinBottle->angle / 72.0f + 0.5f;
  EXPECT_NE(place, m.playerPlace());
  // AIIndexAt skips the player's place, so place and index can differ: with the player at place 2,
  // place 3 belongs to runner 2.
  EXPECT_EQ(m.spinBottle->AIIndexAt(place), m.selectIndex) << "the thrower stands where the bottle points";
  f.UntilLive();
  EXPECT_TRUE(f.h.Find("Canvas/ZaLanQiu/Hint2"));
  Runner& thrower = f.ai(m.selectIndex);
  EXPECT_FALSE(thrower.isRunner);
  EXPECT_TRUE(f.player().isRunner);
  EXPECT_FALSE(f.h.Find("Canvas/ZaLanQiu/Progress/Icons/Icon" + std::to_string(m.selectIndex)))
      << "no icon for the thrower";
  // The wait stops when the match ends and not at the result screen, so IsDead and the progress
  // are read at the crossing itself.
  ASSERT_TRUE(f.BotUntil([&] { return !m.IsStart(); }));
  EXPECT_FALSE(f.player().IsDead);
  EXPECT_FLOAT_EQ(f.player().CurProgress(), 1) << "the player's course ends one unit before the line";
  EXPECT_TRUE(f.h.Find("Canvas/ZaLanQiu/Survive"));
  EXPECT_GE(f.Balls(), 1) << "the thrower threw";
  ASSERT_TRUE(f.h.WaitUntilShown("Canvas/Final/Completed", 3));
  EXPECT_EQ(f.StoredLevel(), level + 1);
  EXPECT_TRUE(f.Logged({"Level1-50", "level_complete", std::to_string(level)}));
}

namespace {
// Holds a finger on the touch area and steers the runner into the line of every ball in the air;
// true once a ball has knocked it out. The finger stays down.
bool SteerIntoTheBalls(Match& f, engine::Vec2& finger) {
  const engine::Vec2 at = f.TouchPoint();
  engine::testing::PointerDown(f.h.engine(), at);
  finger = at;
  const int w = f.h.engine().Get<engine::Screen>().width;
  return f.h.RunUntil(
      [&] {
        Runner& me = f.player();
        // Checked before IsStart, since a knockout ends the match too; the other way round the
        // wait would use up its 30 seconds and report a miss.
        if (me.IsDead) return true;
        if (!f.m().IsStart() || !me.Base) return false;
        const engine::Transform& base = me.Base->transform();
        // With no ball on its way the finger goes to the middle of the screen, which steers
        // neither way.
        float want = 0;
        for (engine::Transform* c : f.m().transform().children()) {
          auto* body = c->object().GetComponent<engine::Rigidbody>();
          // A kinematic body is not driven by physics, so its velocity would not predict a path.
          if (!c->object().CompareTag("LanQiu") || !body || body->isKinematic) continue;
          const engine::Vec3 b = base.InverseTransformPoint(body->position());
          const engine::Vec3 v = base.InverseTransformDirection(body->velocity());
          // A ball counts only while it is faster than the runner and not yet past it. The speed
          // test also keeps the divisor of the next step above zero: 10 units behind, at speed 15
          // against 5, gives t = 1 second.
          if (v.z <= me.fSpeed || b.z > me.BasePos().z) continue;
          const float t = (me.BasePos().z - b.z) / (v.z - me.fSpeed);
          // The gap is the ball's sideways place at time t, measured from the runner. A gap of 0.1
          // gives 0.3, and a third of a unit or more gives full steering. With several balls, the
          // later child overwrites the earlier one.
          want = std::clamp((b.x + v.x * t - me.BasePos().x) * 3, -1.0f, 1.0f);
        }
        // A third of the width from the middle is full steering: on a 720 wide screen, 0.5 puts
        // the finger at 480. The y flips by one pixel each time, so the finger moves even when
        // want stays the same.
        const engine::Vec2 to{float(w / 2) + want * float(w) / 3, finger.y + (finger.y > at.y ? -1.0f : 1.0f)};
        engine::testing::PointerMove(f.h.engine(), to);
        finger = to;
        return false;
      },
      30);
}
}  // namespace

TEST(DodgeballMatch, RunningModeAHitIsAPlainLoss) {
  const int level = First(false);
  ASSERT_GT(level, 0);
  // Only a ball low enough to meet the body counts: the first of a few seeds whose throws do.
  std::unique_ptr<Match> match;
  engine::Vec2 finger{0, 0};
  bool hit = false;
  for (uint64_t seed = 1; seed <= 6 && !hit; ++seed) {
    // The assignment alone would build the new Match before destroying the old one.
    match.reset();  // one engine at a time
    match = std::make_unique<Match>(level, seed);
    match->StartPlaying();
    match->UntilLive();
    hit = SteerIntoTheBalls(*match, finger);
  }
  Match& f = *match;
  ASSERT_TRUE(hit) << "a ball found the runner";
  EXPECT_FALSE(f.m().IsStart());
  EXPECT_FALSE(f.player().isMoving);
  EXPECT_GE(f.Vibrations(40, 15), 1);
  EXPECT_FALSE(f.Playing("BGM loop"));
  engine::testing::PointerUp(f.h.engine(), finger);
  ASSERT_TRUE(f.h.WaitUntilShown("Canvas/Final/Failed", 4));
  // The throwing-mode test allows the offer two seconds after the Failed screen, so a check made
  // at once could pass just because the button was late.
  f.h.Advance(3);
  EXPECT_FALSE(f.h.Find("Canvas/Final/BtnAdRetry")) << "no second chance in running mode";
  EXPECT_TRUE(f.Logged({"Level1-50", "level_try", std::to_string(level)}));
  EXPECT_EQ(f.StoredLevel(), level);
  // This pointer serves only to compare addresses; the old match may be gone by then, so it must
  // not be dereferenced.
  ZaRenManager* lost = &f.m();
  ASSERT_TRUE(f.Tap("Canvas/Final/BtnRetry"));
  ASSERT_TRUE(f.h.WaitUntilShown("Canvas/Main/BtnPlay"));
  EXPECT_NE(ZaRenManager::Instance(), lost) << "a retry builds the level afresh";
}

TEST(DodgeballMatch, ThePlayersRunnerWearsTheEquippedSkin) {
  const int level = First(false);
  ASSERT_GT(level, 0);
  Match f(level, 1, 6);  // the sixth skin, worn since an earlier run
  f.StartPlaying();
  f.h.Step(2);
  auto* skin = f.player().object().GetComponentInChildren<CharaterSkin>();
  ASSERT_TRUE(skin) << "the player's model is the dressed character";
  ASSERT_TRUE(skin->currSkin);
  EXPECT_EQ(skin->currSkin->name(), "Prisoner_Punk");
  for (int i = 0; i < 4; ++i)
    EXPECT_FALSE(f.ai(i).object().GetComponentInChildren<CharaterSkin>()) << "AI prisoners keep their own clothes";
}

TEST(DodgeballMatch, TheBottleNeverPicksThePlayerToRunAndAlwaysToThrow) {
  for (bool throwing : {true, false}) {
    const int level = First(throwing);
    ASSERT_GT(level, 0);
    for (uint64_t seed = 1; seed <= 5; ++seed) {
      Match f(level, seed);
      f.StartPlaying();
      ZaRenManager& m = f.m();
      const int place = int(m.spinBottle->angle / m.spinBottle->inter + 0.5f);
      if (throwing) {
        EXPECT_EQ(place, m.playerPlace()) << "seed " << seed;
      } else {
        EXPECT_NE(place, m.playerPlace()) << "seed " << seed;
        EXPECT_EQ(m.spinBottle->AIIndexAt(place), m.selectIndex) << "seed " << seed;
      }
      // The bottle turns four whole turns onto the place in two seconds, then buzzes.
      f.h.Advance(SpinBottle::kSpinTime + 0.1);
      const float heading = m.spinBottle->transform().eulerAngles().y;
      // DeltaAngle measures the short way round: a heading of 359.8 against an angle of 0 is 0.2
      // off, not 359.8.
      EXPECT_NEAR(engine::math::DeltaAngle(heading, m.spinBottle->angle), 0, 0.5f) << "seed " << seed;
      // Hits are counted with 40 and 15 in the other tests, so this pair singles out the bottle's
      // own buzz.
      EXPECT_EQ(f.Vibrations(30, 15), 1);
    }
  }
}
