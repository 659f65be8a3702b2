// The cup shuffle played with taps on the cups: each tap is a ray from the camera into the
// physics world, and only a cup's own collider chooses it.
#include "cups_fixture.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/random.h"
#include "engine/render/particle_system.h"
#include "game/minigames/cups/huan_wei_zhi_cha.h"
#include "game/minigames/cups/huan_wei_zhi_clicker.h"
#include "engine/render/render_system.h"

using namespace lockup;
using namespace lockup::testing;

namespace {
// Looks the level number up by name, so a reordered level table does not break the tests.
int FirstCups() { return LevelOf("Level_4_1"); }
}  // namespace

TEST(CupShuffle, TheRightCupWinsInEveryVariant) {
  ASSERT_FALSE(CupLevels().empty()) << "the level table has no cup shuffle";
  for (auto [level, variant] : CupLevels()) {
    SCOPED_TRACE("variant " + std::to_string(variant));
    Shuffle s(level);
    s.StartPlaying();
    EXPECT_EQ(s.h.engine().Get<engine::QualitySettings>().shadowDistance, HuanWeiZhiManager::kShadowDistance);
    // The slot stays with the cup while it moves, so the coin's cup is still this one after the
    // shuffle.
    const int coinCup = s.m().index;
    s.UntilChoosing();
    EXPECT_EQ(s.m().curSwapCount, s.m().swapCount);
    EXPECT_TRUE(s.h.Find("Canvas/HuanWeiZhi/Hint")) << "the hint asks for a choice";
    const engine::Vec3 coinAt = s.m().coin->transform().position();
    const float cupY = s.At(coinCup).y;
    s.TapCup(coinCup);
    EXPECT_FALSE(s.m().canOpen);
    EXPECT_TRUE(s.h.Find("Canvas/HuanWeiZhi/Nice"));
    ASSERT_TRUE(s.m().liHuaPs);
    EXPECT_TRUE(s.m().liHuaPs->object().activeSelf()) << "fireworks over the right cup";
    EXPECT_NEAR(s.m().liHuaPs->transform().position().x, s.At(coinCup).x, 1e-4);
    // Past the 0.5 s of the lift, but short of the 1.5 s until the result.
    s.h.Advance(0.6);
    EXPECT_NEAR(s.At(coinCup).y, cupY + HuanWeiZhiManager::kOpenHeight, 1e-3) << "the cup is lifted";
    EXPECT_LT(glm::length(s.m().coin->transform().position() - coinAt), 1e-4) << "the coin stays where it lies";
    EXPECT_FALSE(s.h.Find("Canvas/Final")) << "the result waits 1.5 s";
    ASSERT_TRUE(s.h.WaitUntilShown("Canvas/Final/Completed", 2));
    EXPECT_EQ(s.StoredLevel(), level + 1);
    EXPECT_TRUE(s.Logged({Global::LevelRange(level), "level_complete", std::to_string(level)}));
  }
}

TEST(CupShuffle, AWrongCupLosesPlainlyAndShowsWhereTheCoinWas) {
  Shuffle s(FirstCups());
  s.StartPlaying();
  s.UntilChoosing();
  const int coinCup = s.m().index, wrong = s.WrongCup();
  // The coin's cup gives the rest height for both checks below, since the swaps leave the cups
  // equally high.
  const float restY = s.At(coinCup).y;
  s.TapCup(wrong);
  EXPECT_TRUE(s.h.Find("Canvas/HuanWeiZhi/Unluck"));
  EXPECT_FALSE(s.h.Find("Canvas/HuanWeiZhi/Nice"));
  EXPECT_TRUE(Global::lockFailed);
  EXPECT_TRUE(s.Playing("failed"));
  s.TapCup(coinCup);  // too late: the choice is made
  EXPECT_FALSE(s.h.Find("Canvas/HuanWeiZhi/Nice"));
  // The coin's cup starts up 0.35 s after the tap and needs 0.5 s, so at 1 s both lifts are over
  // and the result is still to come.
  s.h.Advance(1.0);
  EXPECT_NEAR(s.At(wrong).y, restY + HuanWeiZhiManager::kOpenHeight, 1e-3) << "the tapped cup is lifted";
  EXPECT_NEAR(s.At(coinCup).y, restY + HuanWeiZhiManager::kOpenHeight, 1e-3) << "and the coin's cup after it";
  EXPECT_FALSE(s.m().liHuaPs->object().activeSelf());
  ASSERT_TRUE(s.h.WaitUntilShown("Canvas/Final/Failed", 2));
  s.h.Advance(1.0);
  EXPECT_FALSE(s.h.Find("Canvas/Final/BtnAdRetry")) << "no second chance";
  // A loss leaves the stored level where it was; a win would have made it one higher.
  EXPECT_EQ(s.StoredLevel(), FirstCups());
  EXPECT_EQ(s.host().CallsTo("flurryLogEventMap").size(), s.Events().size());
  EXPECT_TRUE(s.Logged({Global::LevelRange(FirstCups()), "level_try", std::to_string(FirstCups())}));
}

TEST(CupShuffle, TapsDuringTheShuffleDoNothing) {
  Shuffle s(FirstCups());
  s.StartPlaying();
  s.h.Advance(0.1);
  s.TapCup(s.m().index);  // the cup is still coming down
  // The second swap begins 3 s in and turns for 0.3 s, so 0.1 s later two cups are on the pivot.
  s.h.RunUntil([&] { return s.m().curSwapCount == 2; }, 5);
  s.h.Advance(0.1);  // mid-turn
  for (int i = 0; i < 3; ++i) s.TapCup(i);
  s.h.RunUntil([&] { return s.m().curSwapCount == 3; }, 5);
  // The third turn ended 0.3 s after it began and the fourth starts at 1 s, so the cups stand
  // still here, yet canOpen is false.
  s.h.Advance(0.5);  // between two swaps
  s.TapCup(s.m().index);
  EXPECT_FALSE(s.h.Find("Canvas/HuanWeiZhi/Nice"));
  EXPECT_FALSE(s.h.Find("Canvas/HuanWeiZhi/Unluck"));
  EXPECT_FALSE(s.h.Find("Canvas/HuanWeiZhi/Hint"));
  s.UntilChoosing();
  EXPECT_EQ(s.m().curSwapCount, s.m().swapCount) << "the shuffle ran to its end";
  s.TapCup(s.m().index);
  EXPECT_TRUE(s.h.Find("Canvas/HuanWeiZhi/Nice")) << "the first tap after the shuffle counts";
}

TEST(CupShuffle, ATapBetweenTwoCupsHitsNeither) {
  Shuffle s(FirstCups());
  s.StartPlaying();
  s.UntilChoosing();
  std::vector<engine::Vec2> row{s.Point(0), s.Point(1), s.Point(2)};
  // After the swaps a cup's index says nothing about its place, so neighbours are found by sorting
  // on screen x.
  std::sort(row.begin(), row.end(), [](auto& a, auto& b) { return a.x < b.x; });
  // The cups stand in a row after the shuffle; between two neighbours lies only the table.
  for (engine::Vec2 between : {(row[0] + row[1]) * 0.5f, (row[1] + row[2]) * 0.5f}) s.TapAt(between);
  EXPECT_TRUE(s.m().canOpen) << "nothing was chosen";
  EXPECT_FALSE(s.h.Find("Canvas/HuanWeiZhi/Unluck"));
  s.h.Advance(0.7);
  EXPECT_TRUE(s.h.Find("Canvas/HuanWeiZhi/Hint")) << "the hint stays up";
  s.TapCup(s.WrongCup());
  EXPECT_TRUE(s.h.Find("Canvas/HuanWeiZhi/Unluck")) << "a tap on a cup itself chooses it";
}

TEST(CupShuffle, TheCoinTravelsWithItsCupThroughEverySwap) {
  Shuffle s(LevelOf("Level_4_3"));
  s.StartPlaying();
  // The cup is shown 0.6 above startY; the bound of 0.5 leaves some room.
  EXPECT_GT(s.At(s.m().index).y, s.m().startY + 0.5f) << "the cup over the coin is held up";
  s.h.Advance(0.15);
  EXPECT_TRUE(s.Playing("7_BeiZiKo")) << "the cup comes down";
  // At 0.55 s the 0.35 s descent is over and its completion has attached the coin.
  s.h.Advance(0.4);
  EXPECT_EQ(s.m().coin->transform().parent(), &s.cup(s.m().index).transform()) << "down: the coin rides with it";
  ASSERT_TRUE(s.m().cups[0]->GetComponent<HuanWeiZhiClicker>()->trail->activeSelf()) << "trails while shuffling";
  int seen = 0;
  // Taken before the first swap at 2 s, these are the three places the cups exchange.
  std::vector<engine::Vec3> rest{s.At(0), s.At(1), s.At(2)};
  while (seen < s.m().swapCount) {
    ASSERT_TRUE(s.h.RunUntil([&] { return s.m().curSwapCount > seen; }, 3));
    ++seen;
    EXPECT_TRUE(s.Playing("6_BeiZiZhuan")) << "swap " << seen << " is heard";
    // The turn: two cups leave their places and the third stays.
    s.h.Advance(s.m().swapTime + 0.05);
    // Exactly two must leave their place, which catches both a third cup dragged along and a turn
    // that changed nothing.
    int moved = 0;
    for (int i = 0; i < 3; ++i) {
      const engine::Vec3 p = s.At(i);
      EXPECT_EQ(s.cup(i).transform().parent(), &s.m().transform()) << "back under the manager";
      bool onASpot = false;
      for (auto& r : rest) onASpot = onASpot || glm::length(p - r) < 1e-3f;
      EXPECT_TRUE(onASpot) << "cup " << i << " ends a half turn on one of the three places";
      moved += glm::length(p - rest[size_t(i)]) > 1e-3f ? 1 : 0;
    }
    EXPECT_EQ(moved, 2) << "swap " << seen;
    engine::Vec3 coin = s.m().coin->transform().position();
    // kCoinLift is the offset Prepare() gave the coin; if it still holds, the coin turned with its
    // cup.
    engine::Vec3 under = s.At(s.m().index) + engine::Vec3(0, HuanWeiZhiManager::kCoinLift, 0);
    EXPECT_LT(glm::length(coin - under), 1e-3f) << "the coin is under its cup after swap " << seen;
    // The next swap is compared with the places this one left.
    rest = {s.At(0), s.At(1), s.At(2)};
  }
  // The last EndSwap() sent the stop message, which hides the trails.
  EXPECT_FALSE(s.m().cups[0]->GetComponent<HuanWeiZhiClicker>()->trail->activeSelf());
}

TEST(CupShuffle, TheChoiceOpensWhenTheLastTurnEnds) {
  // 5 swaps, one a second from 2 s on, each turning 0.3 s: the last ends at 6.3 s.
  Shuffle s(FirstCups());
  s.StartPlaying();
  ASSERT_EQ(s.m().swapCount, 5);
  s.h.RunUntil([&] { return s.m().canOpen; }, 10);
  // curSwapCount is 5 from 6 s on, so a choice opened by the count alone would be 0.3 s early and
  // fail here.
  EXPECT_NEAR(s.h.time() - s.started, 6.3, 0.05);
}

TEST(CupShuffle, SwapPairsFollowTheRules) {
  engine::Random r(7);
  // Prepare() also sets -1, so the first pair has no forbidden first cup.
  int last = -1;
  int seconds[3][3] = {};
  for (int i = 0; i < 3000; ++i) {
    auto [r1, r2] = HuanWeiZhiManager::PickPair(r, last);
    ASSERT_NE(r1, last) << "the same cup never leads two swaps in a row";
    ASSERT_NE(r2, r1);
    ASSERT_TRUE(r1 >= 0 && r1 < 3 && r2 >= 0 && r2 < 3);
    ++seconds[r1][r2];
    last = r1;
  }
  // First 0: always with 1; first 1: with 0 or 2; first 2: with 0 or 1.
  struct Case { int first, second; bool seen; };
  // 0 then 2 cannot occur: the second draw is 0 or 1, and only a match with the first, here 0
  // becoming 1, moves it up. Pairs of equal cups are not listed, as the loop has already ruled
  // them out.
  for (Case c : {Case{0, 1, true}, Case{0, 2, false}, Case{1, 0, true}, Case{1, 2, true}, Case{2, 0, true}, Case{2, 1, true}})
    EXPECT_EQ(seconds[c.first][c.second] > 0, c.seen) << c.first << " then " << c.second;
}

TEST(CupShuffle, TheDealerAnswersTheChoice) {
  Shuffle s(FirstCups());
  s.StartPlaying();
  HuanWeiZhiCha& dealer = *s.m().huanWeiZhiCha;
  // The model exists by now because Prepare() set the pose, and that call builds it.
  ASSERT_TRUE(dealer.anim);
  EXPECT_FLOAT_EQ(dealer.anim->GetFloat("FangType"), float(s.m().index) * 0.5f) << "he faces the coin's cup";
  s.UntilChoosing();
  s.TapCup(s.m().index);
  s.h.Advance(0.5);
  // The Win trigger leads to the controller's state Sigh; 0.5 s is time enough to enter it.
  EXPECT_TRUE(dealer.anim->GetCurrentAnimatorStateInfo().IsName("Sigh")) << "he sighs when the coin is found";
}
