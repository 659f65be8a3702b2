// Slap fights on the main scene, played with taps on the fight's touch area.
#include "slap_fixture.h"

#include "engine/anim/animator.h"
#include "engine/render/render_system.h"

using namespace lockup;
using namespace lockup::testing;

namespace {
using Hearts = std::vector<std::string>;
// The strings are the ones Hearts() makes from the sprite names, in row order, one for each of a
// side's three hit points.
const Hearts kFull{"full", "full", "full"};

// Gives 0 when the table has no slap row, since front() on an empty vector is undefined; the first
// test turns that 0 into a readable failure.
int FirstSlapLevel() {
  auto levels = SlapLevels();
  return levels.empty() ? 0 : levels.front();
}
}  // namespace

// The rival's hit points run 3 -> 1 -> -1: a perfect slap takes two and the total is not clamped
// at zero, so the beaten side reads -1.
TEST(SlapFight, TwoPerfectSlapsWin) {
  ASSERT_GT(FirstSlapLevel(), 0) << "the level table has no slap fight";
  Fight f(FirstSlapLevel());
  f.StartPlaying();
  EXPECT_EQ(f.h.engine().Get<engine::QualitySettings>().shadowDistance, DaErGuangManager::kShadowDistance);
  EXPECT_TRUE(f.h.Find("Canvas/DaErGuang/Hint")) << "the tap hint waits for the first touch";
  EXPECT_EQ(f.Dial(), 0);
  EXPECT_EQ(f.Hearts(f.page().xue1), kFull);
  EXPECT_EQ(f.Hearts(f.page().xue2), kFull);

  // SlapWhenCentred taps while the needle still swings, unlike SlapAt, which stops it first. Its 4
  // degree window leaves room inside the first perfect zone of 10: a needle with amplitude 94 and
  // a 3 s period moves about 2 degrees in a 60th of a second.
  f.SlapWhenCentred();
  EXPECT_TRUE(f.h.Find("Canvas/DaErGuang/Perfect"));
  f.h.Advance(0.6);
  EXPECT_FALSE(f.h.Find("Canvas/DaErGuang/Hint")) << "hidden half a second after the first press";
  EXPECT_EQ(f.rival().hp, 1) << "a perfect slap takes two hit points";
  f.UntilLanded();
  // Hearts empty from the end of the row: with 1 hit point left only index 0 stays full, and the
  // bursts at indices 1 and 2 are switched on.
  EXPECT_EQ(f.Hearts(f.page().xue2), (Hearts{"full", "empty", "empty"}));
  EXPECT_EQ(f.BloodShown(f.page().bloodPs2), (std::vector<bool>{false, true, true}));
  EXPECT_EQ(f.Hearts(f.page().xue1), kFull);
  EXPECT_EQ(f.Dial(), 1) << "the dial shows the second attempt's zones";
  EXPECT_FALSE(f.h.Find("Canvas/DaErGuang/Dial/Needle")) << "no needle while the slap plays";

  f.SlapWhenCentred();
  // By 0.45 s the hit points are taken, but even the shortest swing has its impact only at 0.7 s.
  // So the outcome and the animator flags are settled here while the hearts still show the old
  // count.
  f.h.Advance(0.45);
  EXPECT_EQ(f.rival().hp, -1);
  EXPECT_TRUE(f.m().isGameEnd);
  EXPECT_TRUE(f.player().anim->GetBool("IsWin"));
  EXPECT_TRUE(f.rival().anim->GetBool("IsLose"));
  EXPECT_EQ(f.Hearts(f.page().xue2), (Hearts{"full", "empty", "empty"})) << "the hearts wait for the hand to land";
  f.UntilLanded();
  EXPECT_EQ(f.Hearts(f.page().xue2), (Hearts{"empty", "empty", "empty"}));
  EXPECT_FALSE(f.h.Find("Canvas/Final")) << "the result waits for the knock-out to play";
  ASSERT_TRUE(f.h.WaitUntilShown("Canvas/Final/Completed", 2));
  EXPECT_FALSE(f.h.Find("Canvas/DaErGuang"));
  EXPECT_EQ(f.StoredLevel(), FirstSlapLevel() + 1);
  EXPECT_TRUE(f.Logged({"Level1-50", "level_complete", std::to_string(FirstSlapLevel())}));
  // StartPlaying checked and cleared the try logged by the play button, so a try found here would
  // be a further one, logged by the fight.
  EXPECT_FALSE(f.Logged({"Level1-50", "level_try", std::to_string(FirstSlapLevel())}))
      << "a won fight logs no try";
}

// Hit points run 3 -> 2 -> 1 -> -1. A good slap takes one and leaves the player the turn, so each
// SlapAt finds the needle swinging again without a rival slap in between.
TEST(SlapFight, GoodSlapsKeepTheTurnAndTheThirdUsesTheWidestZones) {
  Fight f(FirstSlapLevel());
  f.StartPlaying();
  f.SlapAt(30);  // good on the first attempt (perfect within 10)
  EXPECT_TRUE(f.h.Find("Canvas/DaErGuang/Good"));
  f.UntilLanded();
  EXPECT_EQ(f.rival().hp, 2);
  EXPECT_EQ(f.Dial(), 1);
  // The first attempt's good zone ended at 30, so this grade needs the second attempt's zones; the
  // bound itself still counts, on either side of the centre.
  f.SlapAt(-38);  // good on the second (within 38)
  f.UntilLanded();
  EXPECT_EQ(f.rival().hp, 1);
  EXPECT_EQ(f.Dial(), 2) << "the third attempt's zones";
  // 22 lies beyond the second attempt's perfect bound of 12, so a perfect here proves that the
  // zones widened.
  f.SlapAt(22);  // perfect from the third on
  EXPECT_TRUE(f.h.Find("Canvas/DaErGuang/Perfect"));
  f.UntilLanded();
  EXPECT_EQ(f.rival().hp, -1);
  EXPECT_EQ(f.Dial(), 2) << "the last dial serves every later attempt";
  EXPECT_EQ(f.Hearts(f.page().xue1), kFull) << "the rival never slapped back";
  ASSERT_TRUE(f.h.WaitUntilShown("Canvas/Final/Completed", 3));
  EXPECT_EQ(f.StoredLevel(), FirstSlapLevel() + 1);
}

TEST(SlapFight, LossAfterHurtingTheRivalOffersASecondChanceThatResumesTheFight) {
  Fight f(FirstSlapLevel());
  const std::string level = std::to_string(FirstSlapLevel());
  f.StartPlaying();
  f.SlapAt(20);  // good: 3 -> 2
  f.UntilLanded();
  // 80 is outside even the widest good zone (56), so the slap is an unluck whatever the attempt
  // count; the same goes for -80 below.
  f.SlapAt(80);  // unluck: the rival slaps back
  EXPECT_TRUE(f.h.Find("Canvas/DaErGuang/Unluck"));
  f.UntilLanded();
  EXPECT_EQ(f.rival().hp, 2) << "an unluck costs nothing";
  EXPECT_EQ(f.player().hp, 3);
  f.h.Advance(3.5);
  EXPECT_EQ(f.player().hp, 1) << "the rival's slap is always perfect";
  f.UntilLanded();
  EXPECT_EQ(f.Hearts(f.page().xue1), (Hearts{"full", "empty", "empty"}));
  f.SlapAt(-80);
  f.h.Advance(0.4 + 3.5);
  EXPECT_EQ(f.player().hp, -1);
  EXPECT_TRUE(f.m().isGameEnd);
  EXPECT_TRUE(f.rival().anim->GetBool("IsWin"));
  ASSERT_TRUE(f.h.WaitUntilShown("Canvas/Final/Failed", 4));
  ASSERT_TRUE(f.h.WaitUntilShown("Canvas/Final/BtnAdRetry", 1)) << "the second chance is offered";
  EXPECT_FALSE(f.Logged({"Level1-50", "level_try", level})) << "a loss with a second chance logs no try";
  EXPECT_EQ(f.StoredLevel(), FirstSlapLevel());

  // Both are set up before the tap: the host reports a video as ready, and the show call is
  // answered with the closed callback, as after a watched ad.
  f.host().Answer("internalIsVideoAdsReady", true);
  f.host().PostAfter("internalShowVideoAds", "VideoAdsClosedCallBack", "video");
  // Kept to tell a resumed fight from a rebuilt one: the second chance must leave the same manager
  // in place, while a plain retry makes a new one.
  DaErGuangManager* fight = &f.m();
  ASSERT_TRUE(f.Tap("Canvas/Final/BtnAdRetry"));
  ASSERT_TRUE(f.h.WaitUntilShown("Canvas/DaErGuang"));
  ASSERT_TRUE(f.h.WaitUntilHidden("Canvas/Final"));
  ASSERT_TRUE(f.h.WaitUntilHidden("Canvas/Common/Fade"));
  EXPECT_EQ(&f.m(), fight) << "the same fight goes on";
  EXPECT_TRUE(f.Logged({"Ads", "Ads_VideoPlaySuccess", "Ads_SecondChance"}));
  EXPECT_EQ(f.player().hp, 3);
  EXPECT_EQ(f.rival().hp, 2) << "the rival keeps its wounds";
  EXPECT_EQ(f.Hearts(f.page().xue1), kFull);
  // With 2 hit points left the rival's last heart stays empty and its burst stays on, while the
  // refilled player's bursts are all switched off.
  EXPECT_EQ(f.Hearts(f.page().xue2), (Hearts{"full", "full", "empty"}));
  EXPECT_EQ(f.BloodShown(f.page().bloodPs1), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(f.BloodShown(f.page().bloodPs2), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(f.Dial(), 0);
  EXPECT_TRUE(f.Aiming());
  EXPECT_FALSE(f.player().anim->GetBool("IsLose"));
  EXPECT_FALSE(f.rival().anim->GetBool("IsWin"));

  f.SlapAt(12);  // the zones start again: good, not the second attempt's perfect
  EXPECT_TRUE(f.h.Find("Canvas/DaErGuang/Good"));
  f.UntilLanded();
  // Had the attempt count carried on, 12 would have been perfect and taken the rival from 2 to 0.
  EXPECT_EQ(f.rival().hp, 1);
  f.SlapWhenCentred();
  ASSERT_TRUE(f.h.WaitUntilShown("Canvas/Final/Completed", 5));
  EXPECT_EQ(f.StoredLevel(), FirstSlapLevel() + 1);
  EXPECT_TRUE(f.Logged({"Level1-50", "level_complete", level}));
}

TEST(SlapFight, LosingWithoutHurtingTheRivalIsAPlainLossAndTapsDuringAnExchangeDoNothing) {
  Fight f(FirstSlapLevel());
  const std::string level = std::to_string(FirstSlapLevel());
  f.StartPlaying();
  f.SlapAt(30.5f);  // just outside the first attempt's good zone
  EXPECT_TRUE(f.h.Find("Canvas/DaErGuang/Unluck"));
  // Press still succeeds, because the touch area is there to be hit; it is the fight that drops
  // the tap, which the unchanged attempt count shows.
  ASSERT_TRUE(f.h.Press(kTouch));
  f.h.Advance(1);
  ASSERT_TRUE(f.h.Press(kTouch));
  EXPECT_EQ(f.m().times, 1) << "presses during the exchange are ignored";
  f.UntilLanded();
  // An unluck still swings and lands: the slap's buzz, the impact's buzz, the reaction.
  std::vector<Event> buzz;
  for (auto& c : f.host().CallsTo("vibrate")) buzz.push_back(c.args);
  // The whole list is compared, so an extra buzz from one of the ignored presses would fail here
  // too.
  EXPECT_EQ(buzz, (std::vector<Event>{{40, 10}, {50, 15}}));
  // An unluck uses swing 0 whatever the random draw, and the rival's reaction must carry the same
  // number as the player's swing.
  EXPECT_FLOAT_EQ(f.player().anim->GetFloat("DaType"), 0);
  EXPECT_FLOAT_EQ(f.rival().anim->GetFloat("AiDaType"), 0);
  EXPECT_EQ(f.Hearts(f.page().xue2), kFull);
  f.h.Advance(2);
  EXPECT_EQ(f.player().hp, 1);
  // 38.5 would be good with the third attempt's zones (56), so this unluck also shows that neither
  // the ignored presses nor the rival's slap counted as an attempt.
  f.SlapAt(38.5f);  // outside the second attempt's good zone
  ASSERT_TRUE(f.h.WaitUntilShown("Canvas/Final/Failed", 8));
  EXPECT_EQ(f.player().hp, -1);
  EXPECT_EQ(f.rival().hp, 3);
  EXPECT_EQ(f.Hearts(f.page().xue1), (Hearts{"empty", "empty", "empty"}));
  EXPECT_EQ(f.Hearts(f.page().xue2), kFull);
  // Gives a late retry button time to appear before its absence is checked.
  f.h.Advance(3);
  EXPECT_FALSE(f.h.Find("Canvas/Final/BtnAdRetry")) << "no second chance";
  EXPECT_TRUE(f.Logged({"Level1-50", "level_try", level}));
  EXPECT_EQ(f.StoredLevel(), FirstSlapLevel());

  DaErGuangManager* lost = &f.m();
  ASSERT_TRUE(f.Tap("Canvas/Final/BtnRetry"));
  ASSERT_TRUE(f.h.WaitUntilShown("Canvas/Main/BtnPlay"));
  EXPECT_NE(DaErGuangManager::Instance(), lost) << "a retry builds the level afresh";
  f.StartPlaying();
  EXPECT_EQ(f.Hearts(f.page().xue1), kFull);
  EXPECT_EQ(f.Hearts(f.page().xue2), kFull);
  EXPECT_EQ(f.Dial(), 0);
  EXPECT_EQ(f.m().times, 0);
}

// The dial is one screen for every fight, so each level sets the needle's swing when its fight
// starts: a level that says nothing swings at 3 s even after a faster level, and the gym's fight
// swings faster. Half a swing after the start the needle stands at the far side.
TEST(SlapFight, EachLevelSetsTheNeedlesSwingForItsOwnFight) {
  // The scratch table makes both levels slap fights of different variants. Its root goes in front
  // of the default ones so that this table is the one found.
  engine::testing::TempDir dir;
  dir.Write("Data/Level.csv", "order\n*,id,type,typeid\n*,1,1,1\n*,2,1,3\n");
  std::vector<std::filesystem::path> roots = engine::ContentRootsFor(dir.path());
  for (auto& root : engine::DefaultContentRoots()) roots.push_back(root);
  // Indexed by level number, so slot 0 stays unused.
  float periods[3] = {};
  for (int level : {1, 2}) {
    SCOPED_TRACE(level);
    Fight f(level, 1, roots);
    auto* page = dynamic_cast<UIDaErGuang*>(UIManager::Instance()->uiDaErGuang.get());
    ASSERT_TRUE(page && page->lrp);
    // Planted before the fight starts: if the level did not set the swing itself, this value would
    // survive and the checks below would catch it.
    page->lrp->period = 0.7f;  // as a faster fight before this one left it
    f.StartPlaying();
    periods[level] = f.needle().period;
    EXPECT_EQ(periods[level], f.m().needlePeriod);
    f.h.Advance(periods[level] / 2);
    // The needle covers four amplitudes a period, so this is its speed times two 60ths of a
    // second. With amplitude 94 and a 3 s period: 4 * 94 / 3 = 125.3 degrees a second, about 4.2
    // degrees of tolerance.
    const float twoFrames = 4 * f.needle().angle / periods[level] * 2 / 60;  // the start's own frames
    EXPECT_NEAR(f.needle().GetAngle(), -f.needle().angle, twoFrames);
  }
  EXPECT_EQ(periods[1], 3) << "the cell block swings as the needle does by default";
  EXPECT_LT(periods[2], periods[1]) << "the gym's needle is the faster";
}
