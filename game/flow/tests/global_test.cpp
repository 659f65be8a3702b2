#include "game/flow/tests/flow_fixture.h"

using namespace lockup;
using namespace lockup::testing;


TEST(Global, StartUpShowsLoadingThenMainAndAsksForTheBanner) {
  Flow f;
  ASSERT_TRUE(f.h.booted());
  EXPECT_TRUE(f.ui().uiLoading->isOpen());
  ASSERT_NE(f.manager(), nullptr);
  EXPECT_EQ(f.global().CurLevelName, "Level_99_1");
  EXPECT_EQ(f.manager()->started, 0) << "the game waits for the play button";
  EXPECT_FALSE(Global::StartRightNow);

  // The host is told to hide its own loading picture about half a second in; the bar then needs
  // about 1.1 seconds more before the main screen opens.
  f.h.RunUntil([&] { return f.host().CountOf("internalHideFakeLoading") > 0; }, 2);
  EXPECT_NEAR(f.h.time(), 0.5, 0.05);
  double progressStart = f.h.time();
  ASSERT_TRUE(f.h.RunUntil([&] { return !f.ui().uiLoading->isOpen(); }, 3));
  EXPECT_NEAR(f.h.time() - progressStart, 1.1, 0.05);
  EXPECT_TRUE(f.ui().uiMain->isOpen());
  EXPECT_EQ(f.host().CountOf("internalShowAdsBanner"), 1);
  EXPECT_FLOAT_EQ(f.ui().uiLoading->progress->fillAmount, 1);

  f.global().PlayGame();
  EXPECT_EQ(f.manager()->started, 1);
}

// The table has three rows, so level 4 gives (4 - 1) % 3 + 1 = row 1 again and level 5 row 2. Row
// 3 names the same asset as row 1, which is why the row id is checked as well.
TEST(Global, LevelChoiceWrapsBeyondTheTable) {
  engine::testing::TempDir data;
  const struct {
    int level;
    const char* asset;
  } cases[] = {{1, "Level_99_1"}, {2, "Level_99_2"}, {3, "Level_99_1"}, {4, "Level_99_1"}, {5, "Level_99_2"}};
  for (auto& c : cases) {
    // Stored before the Flow is built, because the level is chosen while the game starts.
    engine::Prefs::Open(data.path() / "prefs.db")->SetInt("CurLevel", c.level);
    Flow f(data.path());
    EXPECT_EQ(f.global().CurLevelName, c.asset) << "level " << c.level;
    EXPECT_EQ(f.global().CurLevel.id, (c.level - 1) % 3 + 1);
  }
}

TEST(Global, WinShowsTheResultAndAdvancesTheStoredLevel) {
  Flow f;
  f.ui().uiGame->Show();
  // A value other than zero, so that the check below proves the win resets it.
  Global::loseCount = 2;
  Global::NextLevel();
  EXPECT_EQ(Global::loseCount, 0);
  EXPECT_FALSE(f.ui().uiGame->isOpen());
  EXPECT_TRUE(f.ui().uiFinal->isOpen());
  EXPECT_TRUE(f.ui().uiFinal->isWin);
  EXPECT_EQ(f.h.prefs().GetInt("CurLevel"), 2);
  // The event carries level 1, the one just won, although the stored counter already reads 2.
  EXPECT_EQ(f.LevelEvents(), (std::vector<std::vector<engine::HostValue>>{{"Level1-50", "level_complete", "1"}}));
  EXPECT_EQ(f.h.prefs().GetInt("Level1-50_level_complete_1"), 1);

  f.global().StartNextLevel();
  // The old level is searched for only after a frame has run.
  f.h.Step();
  EXPECT_EQ(f.global().CurLevelName, "Level_99_2");
  EXPECT_TRUE(f.ui().uiMain->isOpen());
  EXPECT_EQ(f.h.scene().Find("Level_99_1"), nullptr) << "the previous level is gone";
}

TEST(Global, LossesCountRetryRebuildsTheLevelAndSecondChanceResumes) {
  Flow f;
  // This reference does not keep the level alive; it turns false once the object is destroyed,
  // which shows a rebuild even though the asset name stays the same.
  engine::Ref<engine::SceneObject> first = f.global().curLevel;
  Global::Restart();
  Global::Restart();
  Global::SecondChance();
  // Two restarts and one second chance make three losses, but only the restarts are logged as
  // tries.
  EXPECT_EQ(Global::loseCount, 3);
  EXPECT_TRUE(f.ui().uiFinal->isSecondChance);
  EXPECT_EQ(f.LevelEvents(), (std::vector<std::vector<engine::HostValue>>{{"Level1-50", "level_try", "1"},
                                                                     {"Level1-50", "level_try", "1"}}));
  f.global().Continue();
  EXPECT_EQ(f.manager()->secondChances, 1);
  Global::lockFailed = true;
  f.global().StartCurLevel();
  EXPECT_FALSE(Global::lockFailed);
  f.h.Step(2);
  EXPECT_FALSE(first) << "the level was created again";
  // A retry leaves the stored level alone.
  EXPECT_EQ(f.h.prefs().GetInt("CurLevel", 1), 1);

  f.global().ForceNextLevel();
  EXPECT_EQ(Global::loseCount, 0);
  EXPECT_EQ(f.h.prefs().GetInt("CurLevel"), 2);
  EXPECT_TRUE(f.h.prefs().HasKey("Level1-50_level_skip_1"));
  // Called twice from level 2: the first call goes back to 1 and the second must stay there.
  f.global().ForcePreLevel();
  f.global().ForcePreLevel();
  EXPECT_EQ(f.h.prefs().GetInt("CurLevel"), 1);
}

TEST(Global, InterstitialPacing) {
  Flow f;
  f.host().Answer("internalHasInterstitialAdsReady", true);
  auto appearances = [&] {
    std::vector<std::string> out;
    for (auto& e : f.Events()) out.push_back(e[2].AsString(""));
    return out;
  };
  // Advances to 10 seconds in all, counting the frames the fixture already ran. The page is then
  // asked for at about 10, 25 and 40 seconds: the first comes too early, the second shows an
  // advertisement, and the third, 15 seconds after it, is again too early.
  f.h.Advance(10 - f.h.time());
  EXPECT_FALSE(f.global().ShowADPage());
  EXPECT_EQ(appearances(), (std::vector<std::string>{"Appear"}));
  f.h.Advance(15);
  EXPECT_TRUE(f.global().ShowADPage());
  // The list builds up over the whole test, so the first "Appear" is still the one from the
  // refused request.
  EXPECT_EQ(appearances(), (std::vector<std::string>{"Appear", "Appear", "Should_Show", "Show"}));
  EXPECT_EQ(f.host().CountOf("internalShowAdsInterstitial"), 1);
  f.h.Advance(15);
  EXPECT_FALSE(f.global().ShowADPage());
  EXPECT_EQ(appearances().back(), "Appear");
  EXPECT_EQ(f.host().CountOf("internalShowAdsInterstitial"), 1);
}

TEST(Global, VideoClicksWithinHalfASecondCountOnce) {
  Flow f;
  // The clicks fall 0.3 seconds apart, so the second is inside half a second of the first and the
  // third is 0.6 seconds after it. The expected total covers all three calls.
  f.h.Advance(1);
  Global::LogClick("Ads_NextLevel");
  f.h.Advance(0.3);
  Global::LogClick("Ads_NextLevel");
  f.h.Advance(0.3);
  Global::LogClick("Ads_NextLevel");
  EXPECT_EQ(f.host().CountOf("flurryLogEventMap"), 4);
}

TEST(Global, FirstRunPlayTimeIsStoredInSteps) {
  Flow f;
  ASSERT_TRUE(f.global().isFirst);
  f.h.Advance(100 - f.h.time());
  // At 100 seconds the store still holds 90, the last step reached; the key below writes the same
  // 90 seconds as 01:30.
  EXPECT_EQ(f.h.prefs().GetInt("FirstTime"), 90);
  f.h.Relaunch();
  f.h.Step(2);
  EXPECT_FALSE(Global::Instance()->isFirst);
  EXPECT_TRUE(f.h.prefs().HasKey("First_First_Time_01:30")) << "reported at the second start";
}

TEST(Global, KeysShowFromTheLevelAfterThePickup) {
  Flow f;
  PrefsManager& p = *PrefsManager::Instance();
  EXPECT_TRUE(f.global().IsShowKey());
  p.AddKeyCount();
  EXPECT_FALSE(f.global().IsShowKey());
  // Moves the stored level on directly, without the result screen or a new level.
  p.NextLevel();
  EXPECT_TRUE(f.global().IsShowKey());
  // Two more make three keys, so even a new level shows none.
  p.AddKeyCount();
  p.AddKeyCount();
  p.NextLevel();
  EXPECT_FALSE(f.global().IsShowKey()) << "three keys held";
}

TEST(Global, LuckyChestEveryFourthLevelWhenNotForced) {
  Flow f;
  f.global().IsAlwaysShowLuckyBoxUI = false;
  // Levels 3 and 7 are one below a multiple of four and earn the chest; 8 is not, and gets it only
  // through the switch.
  EXPECT_TRUE(f.global().IsShowLuckyBox(7));
  EXPECT_TRUE(f.global().IsShowLuckyBox(3));
  EXPECT_FALSE(f.global().IsShowLuckyBox(8));
  f.global().IsAlwaysShowLuckyBoxUI = true;
  EXPECT_TRUE(f.global().IsShowLuckyBox(8));
}

TEST(Global, BackKeyOnTheMainScreenOpensAndClosesTheQuitDialog) {
  Flow f;
  // Long enough for the loading screen to close, which takes about 1.6 seconds from the start.
  f.h.Advance(2);
  ASSERT_TRUE(f.ui().uiMain->isOpen());
  f.h.engine().Get<engine::Input>().PushKey(engine::Key::Back);
  f.h.Step();
  EXPECT_TRUE(f.ui().uiExit->isOpen());
  f.h.engine().Get<engine::Input>().PushKey(engine::Key::Back);
  f.h.Step();
  EXPECT_FALSE(f.ui().uiExit->isOpen());
  f.ui().uiGame->Show();
  f.h.engine().Get<engine::Input>().PushKey(engine::Key::Back);
  f.h.Step();
  EXPECT_FALSE(f.ui().uiExit->isOpen()) << "nothing during a game";
}
