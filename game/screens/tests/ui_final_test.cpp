#include "game/flow/tests/flow_fixture.h"
#include "engine/audio/audio.h"
#include "game/screens/ui_final.h"
#include "game/services/audio_manager.h"

using namespace lockup;
using namespace lockup::testing;

namespace {
UIFinal& Final(Flow& f) { return *f.ui().uiFinal; }

// The flow at a stored level with stored coins, its level won or lost through the level flow.
struct Result {
  Result(int level, int coins) : dir(), f(Seed(dir, level, coins)) {}
  static std::filesystem::path Seed(engine::testing::TempDir& d, int level, int coins) {
    auto prefs = engine::Prefs::Open(d.path() / "prefs.db");
    prefs->SetInt("CurLevel", level);
    prefs->SetInt("CoinNum", coins);
    return d.path();
  }
  engine::testing::TempDir dir;
  Flow f;
};
}  // namespace

TEST(UIFinal, WinPaysAtOnceAndTheLabelCatchesUpWithTheFlight) {
  Result r(5, 100);
  Global::NextLevel();
  UIFinal& final = Final(r.f);
  EXPECT_TRUE(final.isWin);
  EXPECT_EQ(final.coinNum->text, "100");
  EXPECT_EQ(r.f.h.prefs().GetInt("CoinNum"), 150);
  EXPECT_EQ(final.rewardMoneyCount->text, "50");
  EXPECT_FALSE(final.btnNoThanks->activeSelf());
  // 2.8 s and then 2.9 s enclose the moment the button is due, 2.85 s, so moving the delay by much
  // more than 0.05 s fails here.
  r.f.h.Advance(2.8);
  EXPECT_FALSE(final.btnNoThanks->activeSelf());
  r.f.h.Advance(0.1);
  ASSERT_TRUE(final.btnNoThanks->activeSelf()) << "2.85 s after a win";

  final.OnBtnNoThanksClick();
  EXPECT_TRUE(final.isLocked);
  r.f.h.Advance(0.45);
  EXPECT_EQ(final.coinNum->text, "150");
  r.f.h.Advance(0.3);
  EXPECT_FALSE(final.isOpen());
  EXPECT_TRUE(r.f.ui().uiMain->isOpen()) << "no reward screen yet: straight on to the next level";
  EXPECT_EQ(r.f.global().CurLevelName, "Level_99_1") << "level 6 wraps to row 3";
}

TEST(UIFinal, DoubleVideoPaysTwice) {
  Result r(5, 100);
  r.f.host().Answer("internalIsVideoAdsReady", true);
  r.f.host().PostAfter("internalShowVideoAds", "VideoAdsClosedCallBack", "video");
  Global::NextLevel();
  UIFinal& final = Final(r.f);
  final.OnBtnAdDoubleClick();
  // Two frames let the host's callback arrive and be handled.
  r.f.h.Step(2);
  // The win has stored 150 and the video adds another 50.
  EXPECT_EQ(r.f.h.prefs().GetInt("CoinNum"), 200);
  EXPECT_EQ(final.rewardMoneyCount->text, "100");
  r.f.h.Advance(0.5);
  EXPECT_EQ(final.coinNum->text, "200");
  // 3 s more is past the 2.85 s at which the button would have appeared, so a timer left running
  // would show.
  r.f.h.Advance(3);
  EXPECT_FALSE(final.btnNoThanks->activeSelf()) << "the pending no-thanks button was cancelled";
  EXPECT_TRUE(r.f.h.prefs().HasKey("Level1-50_level_complete_5"));
}

TEST(UIFinal, RateFlagOnlyAfterLevelTwo) {
  for (int level : {2, 3}) {
    Result r(level, 0);
    Global::NextLevel();
    EXPECT_EQ(r.f.global().IsShowRate, level == 2) << level;
  }
}

TEST(UIFinal, LossModesAndTheNoThanksButton) {
  {
    Result r(4, 0);
    Global::SecondChance();
    UIFinal& final = Final(r.f);
    EXPECT_TRUE(final.btnAdRetry->activeSelf());
    // 2.65 s and 2.75 s enclose the 2.7 s delay of this loss, which is shorter than a win's.
    r.f.h.Advance(2.65);
    EXPECT_FALSE(final.btnNoThanks->activeSelf());
    r.f.h.Advance(0.1);
    EXPECT_TRUE(final.btnNoThanks->activeSelf()) << "2.7 s after a loss with a second chance";
    final.OnBtnNoThanksClick();
    r.f.h.Step(2);
    EXPECT_FALSE(final.isOpen());
    EXPECT_TRUE(r.f.ui().uiMain->isOpen());
  }
  {
    Result r(4, 0);
    Global::Restart();
    UIFinal& final = Final(r.f);
    EXPECT_FALSE(final.btnAdRetry->activeSelf());
    // 4 s is longer than both delays above, 2.7 s and 2.85 s.
    r.f.h.Advance(4);
    EXPECT_FALSE(final.btnNoThanks->activeSelf()) << "never after a plain loss";
    final.OnBtnRetryClick();
    final.OnBtnRetryClick();  // locked: ignored
    r.f.h.Advance(0.5);
    EXPECT_TRUE(r.f.ui().uiMain->isOpen());
  }
}

TEST(UIFinal, SecondChanceVideoResumesTheGame) {
  Result r(4, 0);
  r.f.host().Answer("internalIsVideoAdsReady", true);
  r.f.host().PostAfter("internalShowVideoAds", "VideoAdsClosedCallBack", "video");
  Global::SecondChance();
  Final(r.f).OnBtnAdRetryClick();
  r.f.h.Step(2);
  EXPECT_EQ(r.f.manager()->secondChances, 1);
  EXPECT_TRUE(r.f.ui().uiGame->isOpen());
  EXPECT_FALSE(Final(r.f).isOpen());
  auto tries = r.f.host().CallsTo("flurryLogEventMap");
  EXPECT_TRUE(std::any_of(tries.begin(), tries.end(), [](auto& c) {
    return c.args == std::vector<engine::HostValue>{"Level1-50", "level_try", "4"};
  }));
}

TEST(UIFinal, AMiniGameWithItsOwnFailureSilencesTheResult) {
  for (bool lock : {false, true}) {
    Result r(4, 0);
    auto* audio = r.f.h.scene().Find("AudioManager")->GetComponent<AudioManager>();
    // lockFailed has to be set before Restart, which opens the result, where the failed sound is
    // played or left out.
    Global::lockFailed = lock;
    Global::Restart();
    EXPECT_EQ(audio->SingleVoice("failed")->isPlaying(), !lock);
  }
}

// The chain after a win opens the first reward screen that is due and that the scene holds.
TEST(UIFinal, TheChainPassesByAScreenTheSceneDoesNotHold) {
  struct Case {
    const char* name;
    int level;               // the level won
    // Copied to IsAlwaysShowKeyBoxUI: with it level 5 can open the key chest, without it level 5
    // has nothing due.
    bool keyChestAlways;
    bool progressScreen;     // the scene holds a progress screen
    const char* opened;      // the stand-in screen that opens, or none: the next level
  } cases[] = {
      {"progress due and held", 5, true, true, "Progress"},
      {"progress due, not held: the key chest", 5, true, false, "BestReward"},
      {"progress due, not held, no key chest due: the lucky chest", 3, false, false, "Reward"},
      {"nothing due: the next level", 5, false, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result r(c.level, 0);
    // Adds a bare, inactive UIBase under the canvas. UIBase::Show switches its object on, so a
    // screen that the chain opens can be found by its path while the others cannot.
    auto standIn = [&](const char* name) {
      engine::SceneObject* canvas = r.f.h.Find("Canvas");
      engine::SceneObject& o = r.f.h.scene().CreateObject(name, &canvas->transform());
      auto* screen = o.AddComponent<UIBase>();
      o.SetActive(false);
      return engine::Ref<UIBase>(screen);
    };
    if (c.progressScreen) r.f.ui().uiProgress = standIn("Progress");
    r.f.ui().uiBestReward = standIn("BestReward");
    r.f.ui().uiReward = standIn("Reward");
    r.f.global().IsAlwaysShowKeyBoxUI = c.keyChestAlways;
    r.f.global().IsAlwaysShowLuckyBoxUI = false;
    // The progress screen is due only while there is a skin to earn. Without one the second case
    // would reach the key chest for another reason.
    ASSERT_GE(PrefsManager::Instance()->ChaProgressIndex(), 0) << "a fresh store has a skin to earn";
    Global::NextLevel();
    Final(r.f).StartNextLevel();
    r.f.h.Step();
    // Exactly the named screen may be found. In the case with no screen the null c.opened stops
    // the && before a std::string is built from it, and none of the three may be found.
    for (const char* name : {"Progress", "BestReward", "Reward"})
      EXPECT_EQ(r.f.h.Find(std::string("Canvas/") + name) != nullptr, c.opened && std::string(c.opened) == name) << name;
    if (!c.opened) {
      r.f.h.Advance(2);
      EXPECT_TRUE(r.f.ui().uiMain->isOpen());
    }
  }
}
