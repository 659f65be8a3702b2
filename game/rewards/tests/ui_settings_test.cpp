/*
 * Drives the settings and rating screens through the Flow fixture, calling their click handlers
 * directly and moving time forward by hand, then checks which objects are visible, what was stored
 * and which calls the fixture's host counted.
 */
#include "game/flow/tests/flow_fixture.h"
#include "game/rewards/ui_settings.h"
#include "game/screens/ui_common.h"
#include "game/screens/ui_main.h"
#include "game/services/audio_manager.h"
#include "game/services/platform.h"

using namespace lockup;
using namespace lockup::testing;

TEST(UISettings, ShowsTheStoredStatesAndFlipsThem) {
  Flow f;
  auto& settings = static_cast<UISettings&>(*f.ui().uiSettings);
  PrefsManager::Instance()->SetVibrateState(false);
  settings.isSoundOn = false;  // left otherwise on screen last time
  // Show has to reload both states from the store; the stale false in isSoundOn must not keep the
  // on button hidden.
  settings.Show();
  EXPECT_TRUE(settings.btnSoundOn->activeSelf());
  EXPECT_FALSE(settings.btnSoundOff->activeSelf());
  EXPECT_FALSE(settings.btnVibroOn->activeSelf());
  EXPECT_TRUE(settings.btnVibroOff->activeSelf());

  settings.OnBtnSoundClick();
  EXPECT_EQ(f.h.prefs().GetInt("Music"), 0);
  EXPECT_FALSE(AudioManager::Instance()->IsMusicOn());
  EXPECT_TRUE(settings.btnSoundOff->activeSelf());
  settings.OnBtnVibroClick();
  EXPECT_EQ(f.h.prefs().GetInt("Vibrate"), 1);
  // The click before stored 1, so this one turns vibration off again, and the request below must
  // be dropped on its way.
  settings.OnBtnVibroClick();
  Platform::Vibrate(50, 15);
  EXPECT_EQ(f.host().CountOf("vibrate"), 0) << "vibration off: nothing reaches the host";
  settings.OnBtnBackClick();
  EXPECT_FALSE(settings.isOpen());
}

TEST(UIRate, OpensOnceAfterLevelTwoAndHandsOverToTheHost) {
  Flow f;
  f.h.scene().CreateObject("Common").AddComponent<UICommon>();
  f.h.Step();
  f.global().IsShowRate = true;
  f.ui().uiMain->Show();
  UICommon::Instance()->ShowFadeUI(nullptr);
  f.h.Advance(1.5);
  auto& rate = static_cast<UIRate&>(*f.ui().uiRate);
  ASSERT_TRUE(rate.isOpen()) << "shown when the transition into the main screen finished";
  EXPECT_FALSE(f.global().IsShowRate);
  EXPECT_TRUE(rate.page1->activeSelf());
  EXPECT_FALSE(rate.page2->activeSelf());
  rate.OnBtnYesClick();
  EXPECT_TRUE(rate.page2->activeSelf());
  rate.OnBtnSubmitClick();
  EXPECT_EQ(f.host().CountOf("internalRating"), 1);
  EXPECT_FALSE(rate.isOpen());

  // The first opening cleared IsShowRate, so the same route must now leave the page closed.
  f.ui().uiMain->Show();
  UICommon::Instance()->ShowFadeUI(nullptr);
  f.h.Advance(1.5);
  EXPECT_FALSE(rate.isOpen()) << "only once";
}
