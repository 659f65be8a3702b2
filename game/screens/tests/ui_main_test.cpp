/*
 * Checks the main screen, the in-game overlay and the stage dots one at a time on a full flow. The
 * tests set up the store or the host's answers, call Show() to fill the screen and then compare
 * labels, sprites, open screens and logged events. They call the button handlers directly, except
 * the last, which goes through real presses.
 */
#include "game/flow/tests/flow_fixture.h"
#include "engine/ui/sprite.h"
#include "game/screens/ui_main.h"

using namespace lockup;
using namespace lockup::testing;

namespace {
// The manager holds its screens by a base type, so this unchecked cast relies on the scene having
// a UIMain in that place.
UIMain& Main(Flow& f) { return static_cast<UIMain&>(*f.ui().uiMain); }
UIGame& Game(Flow& f) { return static_cast<UIGame&>(*f.ui().uiGame); }
bool IsSprite(const engine::Image& img, const char* name) {
  return img.sprite == UIManager::Instance()->GetAtlasSprite(name);
}
}  // namespace

TEST(UIMain, ShowsLevelCoinsAndKeys) {
  Flow f;
  PrefsManager::Instance()->AddCoinNum(120);
  PrefsManager::Instance()->AddKeyCount();
  Main(f).Show();
  EXPECT_EQ(Main(f).levelNum->text, "LEVEL 1");
  EXPECT_EQ(Main(f).coinNum->text, "120");
  EXPECT_TRUE(IsSprite(*Main(f).keys[0], "common_key"));
  EXPECT_TRUE(IsSprite(*Main(f).keys[1], "common_key0"));
  EXPECT_FALSE(Main(f).tipPoint->activeSelf()) << "120 coins buy no skin";
  PrefsManager::Instance()->AddCoinNum(200);
  // The dot was last worked out at 120 coins, so it is worked out again by hand for 120 + 200 =
  // 320, which is above the 250 of the first skin.
  Main(f).InitTipPoint();
  EXPECT_TRUE(Main(f).tipPoint->activeSelf()) << "250 coins buy the first skin";
}

TEST(UIMain, PlayLogsTheLevelAndStartsTheGame) {
  const struct {
    int level;
    // Null stands for a level above 100, which logs no level events.
    const char* range;
  } cases[] = {{73, "Level51-100"}, {120, nullptr}};
  for (auto& c : cases) {
    engine::testing::TempDir data;
    engine::Prefs::Open(data.path() / "prefs.db")->SetInt("CurLevel", c.level);
    Flow f(data.path());
    Main(f).Show();
    Main(f).OnBtnPlayClick();
    Main(f).Show();
    // Play is pressed twice on the same level: level_begin is logged for the first time only,
    // level_try both times, and the game starts both times.
    Main(f).OnBtnPlayClick();
    EXPECT_EQ(f.manager()->started, 2);
    EXPECT_TRUE(f.ui().uiGame->isOpen());
    EXPECT_FALSE(f.ui().uiMain->isOpen());
    auto events = f.Events();
    if (!c.range) {
      EXPECT_TRUE(events.empty()) << "no level events above 100";
      continue;
    }
    std::string n = std::to_string(c.level);
    EXPECT_EQ(events, (std::vector<std::vector<engine::HostValue>>{{c.range, "level_begin", n},
                                                                   {c.range, "level_try", n},
                                                                   {c.range, "level_try", n}}));
  }
}

TEST(UIGame, SkipButtonPulsesAfterTwoLossesAndTurnsGreyWithoutAVideo) {
  Flow f;
  Global::loseCount = 2;
  Game(f).Show();
  f.h.Advance(0.2);
  EXPECT_LT(Game(f).btnAdSkip->transform().localScale().x, 0.99f) << "pulsing from 0.95";
  EXPECT_EQ(Game(f).imgs.size(), 2u);
  EXPECT_EQ(Game(f).imgs[0]->color, engine::Color(0.5f, 0.5f, 0.5f, 1));
  f.host().Answer("internalIsVideoAdsReady", true);
  // Runs past the overlay's next once-a-second check, which sees the new answer and turns the
  // button white again.
  f.h.Advance(1.1);
  EXPECT_EQ(Game(f).imgs[0]->color, engine::Color::White());
  Game(f).Close();
  Global::loseCount = 0;
  Game(f).Show();
  f.h.Advance(0.2);
  EXPECT_FLOAT_EQ(Game(f).btnAdSkip->transform().localScale().x, 1.0f) << "after a win it is still again";
}

TEST(UIGame, SkipVideoMovesToTheNextLevelWithoutAResult) {
  Flow f;
  f.host().Answer("internalIsVideoAdsReady", true);
  f.host().PostAfter("internalShowVideoAds", "VideoAdsClosedCallBack", "video");
  Game(f).Show();
  Game(f).OnBtnAdSkipClick();
  f.h.Step(2);
  EXPECT_EQ(f.h.prefs().GetInt("CurLevel"), 2);
  EXPECT_FALSE(f.ui().uiGame->isOpen());
  EXPECT_FALSE(f.ui().uiFinal->isOpen());
  EXPECT_TRUE(f.ui().uiMain->isOpen());
  EXPECT_TRUE(f.h.prefs().HasKey("Level1-50_level_skip_1"));
}

TEST(UIGame, APickedUpKeyFliesToItsSlot) {
  Flow f;
  PrefsManager::Instance()->AddKeyCount();
  PrefsManager::Instance()->NextLevel();
  Game(f).Show();
  Game(f).GetKey({360, 640});
  // The key counts at once, 1 + 1 = 2, although its picture is still flying. Its slot, index 1, is
  // checked after the landing.
  EXPECT_EQ(PrefsManager::Instance()->KeyCount(), 2);
  EXPECT_TRUE(Game(f).key->activeSelf());
  f.h.Advance(1.3);
  EXPECT_FALSE(Game(f).key->activeSelf()) << "landed";
  EXPECT_TRUE(IsSprite(*Game(f).keys[1], "common_key"));
  EXPECT_TRUE(IsSprite(*Game(f).keys[2], "common_key0"));
}

TEST(UIPoint, ShowsTheRowForTheStageCount) {
  Flow f;
  auto& point = static_cast<UIPoint&>(*f.ui().uiPoint);
  point.Show();
  // Stage 2 of 3 uses the row at index 1. In it the dot at index 1 is lit and the one at index 2
  // is not yet.
  point.ShowPoint(2, 3);
  EXPECT_FALSE(point.ps[0]->activeSelf());
  ASSERT_TRUE(point.ps[1]->activeSelf());
  const auto& dots = point.ps[1]->transform().children();
  EXPECT_TRUE(IsSprite(*dots[1]->object().GetComponent<engine::Image>(), "common_checkpoint_s1"));
  EXPECT_TRUE(IsSprite(*dots[2]->object().GetComponent<engine::Image>(), "common_checkpoint_s0"));
}

TEST(UIMain, APlayerPressesPlay) {
  Flow f;
  ASSERT_TRUE(f.h.WaitUntilShown("Canvas/Main"));
  EXPECT_FALSE(f.h.Press("Canvas/Game/Skip")) << "not on screen";
  ASSERT_TRUE(f.h.Press("Canvas/Main/Play"));
  ASSERT_TRUE(f.h.WaitUntilShown("Canvas/Game", 1));
  EXPECT_TRUE(f.h.WaitUntilHidden("Canvas/Main", 1));
  EXPECT_EQ(f.manager()->started, 1);
}
