// The game's main scene with its whole interface, played through the harness as a player would:
// pressing the real buttons, with the stand-in levels of kind 99 behind the screens.
#include "game/flow/tests/flow_fixture.h"
#include "engine/ui/text.h"
#include "game/dev/review.h"
#include "game/screens/coin_anim.h"
#include "game/screens/ui_common.h"
#include "game/screens/ui_final.h"
#include "engine/audio/audio.h"
#include "game/services/audio_manager.h"

using namespace lockup;
using namespace lockup::testing;

namespace {

using Events = std::vector<std::vector<engine::HostValue>>;

// A player on the main scene, from a stored level and coin total.
struct Player {
  // dir is declared before f, so the folder exists when Seed fills it while f is being
  // constructed. The flow therefore starts on a store that already holds the level and the coins.
  explicit Player(int level = 1, int coins = 0) : f(Seed(dir, level, coins), "Main") {
    // The reward chain between result and doors has its own tests; these follow the result
    // screen's own path.
    f.ui().uiProgress = nullptr;
    f.ui().uiBestReward = nullptr;
    f.ui().uiReward = nullptr;
  }
  static std::filesystem::path Seed(engine::testing::TempDir& d, int level, int coins) {
    auto prefs = engine::Prefs::Open(d.path() / "prefs.db");
    prefs->SetInt("CurLevel", level);
    prefs->SetInt("CoinNum", coins);
    return d.path();
  }
  Harness& h() { return f.h; }
  // A missing label gives a text that names its path instead of a null access, so a failed
  // comparison says which label was not found.
  std::string Label(std::string_view path) {
    auto* text = h().FindComponent<engine::Text>(path);
    return text ? text->text : "<no label at " + std::string(path) + ">";
  }
  // Waits for a button to appear and finish its pop-in, then taps it.
  bool Tap(std::string_view path) {
    if (!h().WaitUntilShown(path)) return false;
    engine::SceneObject* button = h().Find(path);
    // Compares with 0.999 rather than 1, so a rounding error at the end of the scaling cannot hold
    // the wait up for the full 5 seconds.
    if (!h().RunUntil([&] { return button->transform().localScale().x >= 0.999f; }, 5)) return false;
    h().Advance(0.05);
    return h().Press(path);
  }
  // The key is only queued here; the step runs a frame so that the screens have reacted when the
  // call returns.
  void Back() {
    h().engine().Get<engine::Input>().PushKey(engine::Key::Back);
    h().Step();
  }
  // Has to be called before the video is asked for. The host then reports a video as ready and
  // answers the show call with the closed callback carrying "video", which the game logs as
  // Ads_VideoPlaySuccess and rewards.
  void VideosReadyAndWatched() {
    f.host().Answer("internalIsVideoAdsReady", true);
    f.host().PostAfter("internalShowVideoAds", "VideoAdsClosedCallBack", "video");
  }
  bool Logged(const std::vector<engine::HostValue>& event) {
    auto all = f.Events();
    return std::find(all.begin(), all.end(), event) != all.end();
  }
  // From start-up to the in-game overlay of the stored level.
  void StartPlaying() {
    // A failed ASSERT returns from this helper only, not from the test that called it, which then
    // runs on to its own next check.
    ASSERT_TRUE(h().WaitUntilShown("Canvas/Main/BtnPlay"));
    ASSERT_TRUE(Tap("Canvas/Main/BtnPlay"));
    ASSERT_TRUE(h().WaitUntilShown("Canvas/Game"));
  }

  // Destroyed after f, as members go in reverse order, so the folder outlives the flow that uses
  // it.
  engine::testing::TempDir dir;
  Flow f;
};

}  // namespace

TEST(MainScene, WinPaysFiftyCoinsThatFlyAndCountThenTheDoorsOpenOnTheNextLevel) {
  Player p;
  ASSERT_TRUE(p.h().WaitUntilShown("Canvas/Main"));
  EXPECT_FALSE(p.h().Find("Canvas/Loading")) << "the loading screen has closed";
  EXPECT_EQ(p.Label("Canvas/Main/Level"), "LEVEL 1");
  EXPECT_EQ(p.Label("Canvas/Main/CoinPill/Coins"), "0");
  p.StartPlaying();
  EXPECT_FALSE(p.h().Find("Canvas/Main"));
  EXPECT_EQ(p.f.manager()->started, 1);
  // Both events carry the level's range and then the level as text. Comparing the whole list also
  // proves their order and that no other level event was logged.
  EXPECT_EQ(p.f.LevelEvents(), (Events{{"Level1-50", "level_begin", "1"}, {"Level1-50", "level_try", "1"}}));

  Global::NextLevel();  // the stand-in level is won
  ASSERT_TRUE(p.h().WaitUntilShown("Canvas/Final/Completed"));
  EXPECT_FALSE(p.h().Find("Canvas/Game"));
  // The stored balance goes from 0 to 50 as the result opens, ahead of the animation. Only the
  // label on the result screen waits, which is why the two are checked apart.
  EXPECT_EQ(p.h().prefs().GetInt("CoinNum"), 50) << "paid at once";
  EXPECT_EQ(p.h().prefs().GetInt("CurLevel"), 2);
  EXPECT_EQ(p.Label("Canvas/Final/Completed/Reward/Count"), "50");
  EXPECT_EQ(p.Label("Canvas/Final/CoinPill/Coins"), "0") << "the label waits for the coins";

  ASSERT_TRUE(p.Tap("Canvas/Final/BtnNoThanks"));
  ASSERT_TRUE(p.h().RunUntil([&] { return p.h().Find("Canvas/CoinAnim/Fly/C0") != nullptr; }, 1))
      << "the coins take off";
  {
    // Halfway through their flight the coins are between the two icons, not where the layout
    // would put them.
    UIFinal& final = *p.f.ui().uiFinal;
    const engine::Vec3 from = final.startIcon->transform().position(), to = final.coinIcon->transform().position();
    p.h().Advance(0.35);
    const engine::Vec3 at = p.h().Find("Canvas/CoinAnim/Fly/C0")->transform().position();
    const engine::Vec3 d = to - from;
    // Projects the coin onto the line between the icons: 0 is the start, 1 the balance icon, and a
    // sideways swing does not count. With d = (0, 400, 0) and the coin 100 above the start, this
    // is 100 * 400 / 160000 = 0.25.
    const float along = glm::dot(at - from, d) / glm::dot(d, d);
    EXPECT_GT(along, 0.1f) << "the first coin has left the reward panel";
    EXPECT_LT(along, 0.95f) << "and is on its way to the balance";
  }
  ASSERT_TRUE(p.h().RunUntil([&] { return p.Label("Canvas/Final/CoinPill/Coins") == "50"; }, 3)) << "and count up";
  ASSERT_TRUE(p.h().WaitUntilShown("Canvas/Common/Fade")) << "the doors close";
  ASSERT_TRUE(p.h().WaitUntilShown("Canvas/Main"));
  EXPECT_FALSE(p.h().Find("Canvas/Final"));
  ASSERT_TRUE(p.h().WaitUntilHidden("Canvas/Common/Fade")) << "and open again";
  EXPECT_EQ(p.Label("Canvas/Main/Level"), "LEVEL 2");
  EXPECT_EQ(p.Label("Canvas/Main/CoinPill/Coins"), "50");
  EXPECT_EQ(p.f.global().CurLevelName, "Level_99_2");
  // The event names the level that was won, 1, though the stored level has already moved to 2.
  EXPECT_TRUE(p.Logged({"Level1-50", "level_complete", "1"}));
}

TEST(MainScene, LossWithSecondChanceWatchesTheVideoAndResumesTheLevel) {
  Player p(4);
  p.StartPlaying();
  p.VideosReadyAndWatched();
  Global::SecondChance();
  ASSERT_TRUE(p.h().WaitUntilShown("Canvas/Final/Failed"));
  // Find returns the button here, so it is its zero scale, not its absence, that keeps it out of
  // view.
  EXPECT_EQ(p.h().Find("Canvas/Final/BtnRetry")->transform().localScale(), engine::Vec3(0)) << "only the video, and later no thanks";
  ASSERT_TRUE(p.Tap("Canvas/Final/BtnAdRetry"));
  ASSERT_TRUE(p.h().WaitUntilShown("Canvas/Game"));
  ASSERT_TRUE(p.h().WaitUntilHidden("Canvas/Common/Fade"));
  EXPECT_FALSE(p.h().Find("Canvas/Final"));
  EXPECT_EQ(p.f.manager()->secondChances, 1) << "the same level goes on";
  EXPECT_EQ(p.h().prefs().GetInt("CurLevel"), 4);
  EXPECT_EQ(p.h().prefs().GetInt("CoinNum"), 0);
  EXPECT_TRUE(p.Logged({"Ads", "Ads_VideoAppeart", "Ads_SecondChance"}));
  EXPECT_TRUE(p.Logged({"Ads", "Ads_VideoPlaySuccess", "Ads_SecondChance"}));
  EXPECT_EQ(p.f.host().CallsTo("internalShowVideoAds").size(), 1u);
}

TEST(MainScene, LossWithoutSecondChanceRetriesTheSameLevel) {
  Player p(3);
  p.StartPlaying();
  // Kept for its address alone: after the retry it is compared with the current manager and never
  // dereferenced, since the old level may be gone by then.
  StandInManager* lost = p.f.manager();
  Global::Restart();
  ASSERT_TRUE(p.h().WaitUntilShown("Canvas/Final/Failed"));
  // After a loss with a second chance the no-thanks button comes at 2.7 s, so three seconds are
  // enough to show that a plain loss brings none.
  p.h().Advance(3);
  EXPECT_FALSE(p.h().Find("Canvas/Final/BtnNoThanks")) << "never after a plain loss";
  EXPECT_FALSE(p.h().Find("Canvas/Final/BtnAdRetry"));
  ASSERT_TRUE(p.Tap("Canvas/Final/BtnRetry"));
  ASSERT_TRUE(p.h().WaitUntilShown("Canvas/Main"));
  EXPECT_EQ(p.Label("Canvas/Main/Level"), "LEVEL 3");
  EXPECT_NE(p.f.manager(), lost) << "the level was created again";
  EXPECT_EQ(p.h().prefs().GetInt("CurLevel"), 3);
  EXPECT_TRUE(p.Logged({"Level1-50", "level_try", "3"}));
  EXPECT_TRUE(p.f.host().CallsTo("internalShowVideoAds").empty());
}

TEST(MainScene, DoubleRewardVideoPaysTwiceThenGoesOn) {
  Player p(5, 100);
  p.StartPlaying();
  p.VideosReadyAndWatched();
  Global::NextLevel();
  ASSERT_TRUE(p.Tap("Canvas/Final/Completed/BtnAdDouble"));
  ASSERT_TRUE(p.h().RunUntil([&] { return p.Label("Canvas/Final/Completed/Reward/Count") == "100"; }, 1));
  // 100 stored coins, 50 for the win and 50 more for the video make 200, while the panel counts
  // only the reward, 50 + 50 = 100.
  EXPECT_EQ(p.h().prefs().GetInt("CoinNum"), 200);
  ASSERT_TRUE(p.h().RunUntil([&] { return p.Label("Canvas/Final/CoinPill/Coins") == "200"; }, 3));
  // No button is tapped after the video: the screen moves on by itself once the reward has been
  // counted.
  ASSERT_TRUE(p.h().WaitUntilShown("Canvas/Main"));
  EXPECT_EQ(p.Label("Canvas/Main/Level"), "LEVEL 6");
  EXPECT_EQ(p.Label("Canvas/Main/CoinPill/Coins"), "200");
  EXPECT_TRUE(p.Logged({"Ads", "Ads_VideoPlaySuccess", "Ads_Sold"}));
}

TEST(MainScene, SkipVideoMovesToTheNextLevelWithoutAResult) {
  Player p(2);
  p.StartPlaying();
  p.VideosReadyAndWatched();
  p.h().Advance(1.1);  // the overlay checks the video once a second
  ASSERT_TRUE(p.h().Press("Canvas/Game/BtnAdSkip"));
  ASSERT_TRUE(p.h().WaitUntilShown("Canvas/Main"));
  EXPECT_FALSE(p.h().Find("Canvas/Final")) << "no result screen for a skipped level";
  EXPECT_EQ(p.Label("Canvas/Main/Level"), "LEVEL 3");
  EXPECT_EQ(p.h().prefs().GetInt("CurLevel"), 3);
  // A win would have paid 50 here; a skip moves the level on and pays nothing.
  EXPECT_EQ(p.h().prefs().GetInt("CoinNum"), 0);
  EXPECT_TRUE(p.Logged({"Ads", "Ads_VideoPlaySuccess", "Ads_NextLevel"}));
}

TEST(MainScene, ASkipRewardArrivingAfterTheLevelWasWonLeavesTheStoredLevelAlone) {
  Player p(2);
  p.StartPlaying();
  p.f.host().Answer("internalIsVideoAdsReady", true);
  // The last argument holds the callback back, which leaves room for the level to be won between
  // the press and the reward.
  p.f.host().PostAfter("internalShowVideoAds", "VideoAdsClosedCallBack", "video", 30);
  p.h().Advance(1.1);
  ASSERT_TRUE(p.h().Press("Canvas/Game/BtnAdSkip"));
  ASSERT_EQ(p.f.host().CallsTo("internalShowVideoAds").size(), 1u);
  Global::NextLevel();  // the level is won while the video plays
  ASSERT_TRUE(p.h().WaitUntilShown("Canvas/Final/Completed"));
  p.h().Advance(1);  // the reward arrives
  EXPECT_TRUE(p.Logged({"Ads", "Ads_VideoPlaySuccess", "Ads_NextLevel"})) << "the watched video is still counted";
  // Level 2 becomes 3 through the win. A reward that also moved the level on would leave 4 here.
  EXPECT_EQ(p.h().prefs().GetInt("CurLevel"), 3) << "moved on once, by the win";
  EXPECT_TRUE(p.h().Find("Canvas/Final/Completed")) << "the result screen leads on";
  EXPECT_FALSE(p.h().Find("Canvas/Main"));
  EXPECT_EQ(p.f.global().CurLevelName, "Level_99_2") << "no level was created behind the result screen";
  ASSERT_TRUE(p.Tap("Canvas/Final/BtnNoThanks"));
  ASSERT_TRUE(p.h().WaitUntilShown("Canvas/Main"));
  EXPECT_EQ(p.Label("Canvas/Main/Level"), "LEVEL 3");
}

// On the desktop host the game stands still behind a rewarded video, as on a phone: the level's
// timers wait, and the skip lands on the level it was asked for.
TEST(MainScene, TheGameIsPausedBehindTheDesktopHostsVideo) {
  // Built by hand because the host is chosen in the options before the harness starts. Only
  // Player's Seed is reused, which is static and needs no Player.
  engine::testing::TempDir dir;
  auto options = FlowOptions(Player::Seed(dir, 2, 0), "Main");
  options.host = "desktop";
  Harness h(WithStandIn(), options);
  ASSERT_TRUE(h.WaitUntilShown("Canvas/Main/BtnPlay"));
  h.Advance(0.5);
  ASSERT_TRUE(h.Press("Canvas/Main/BtnPlay"));
  ASSERT_TRUE(h.WaitUntilShown("Canvas/Game/BtnAdSkip"));
  h.Advance(1.1);
  bool timerRan = false;
  ASSERT_TRUE(h.Press("Canvas/Game/BtnAdSkip"));
  auto* host = engine::testing::FindDesktopHost(h.engine());
  ASSERT_TRUE(host);
  ASSERT_EQ(host->adShowing(), "internalShowVideoAds");
  // The timer is set while the video is already up. It is due after 1 s of game time and the 3 s
  // below are longer, so it would fire there if the game's clock were running.
  Global::Instance()->Invoke([&] { timerRan = true; }, 1);
  const double shown = h.time();
  h.Advance(3);
  EXPECT_DOUBLE_EQ(h.time(), shown) << "game time stands still behind the video";
  EXPECT_FALSE(timerRan);
  EXPECT_TRUE(h.Find("Canvas/Game")) << "the level is still on";
  ASSERT_TRUE(h.WaitUntilShown("Canvas/Main"));  // watched: the level is skipped
  EXPECT_EQ(h.prefs().GetInt("CurLevel"), 3);
  // The timer's second has to pass in game time after the video, and 1.1 s covers it whole even if
  // none of it ran while waiting for the main screen.
  h.Advance(1.1);
  EXPECT_TRUE(timerRan) << "and the game goes on after it";
}

TEST(MainScene, SkipWithoutAVideoDoesNothing) {
  Player p(2);
  p.StartPlaying();
  p.f.host().Answer("internalIsVideoAdsReady", false);
  p.h().Advance(1.1);
  ASSERT_TRUE(p.h().Press("Canvas/Game/BtnAdSkip"));
  // Gives a wrongly begun skip the time to close the overlay or change the level before the
  // checks.
  p.h().Advance(2);
  EXPECT_TRUE(p.h().Find("Canvas/Game"));
  EXPECT_EQ(p.h().prefs().GetInt("CurLevel"), 2);
  EXPECT_TRUE(p.f.host().CallsTo("internalShowVideoAds").empty());
}

TEST(MainScene, BackKeyFollowsTheScreensPriorities) {
  Player p;
  ASSERT_TRUE(p.h().WaitUntilShown("Canvas/Main"));
  p.Back();
  EXPECT_TRUE(p.h().Find("Canvas/Exit")) << "the main screen alone: the quit dialog";
  p.Back();
  EXPECT_FALSE(p.h().Find("Canvas/Exit"));

  ASSERT_TRUE(p.h().Press("Canvas/Main/BtnSettings"));
  ASSERT_TRUE(p.h().WaitUntilShown("Canvas/Settings"));
  // One press closes the settings and goes no further; if it also reached the main screen, the
  // quit dialog would be open here.
  p.Back();
  EXPECT_FALSE(p.h().Find("Canvas/Settings")) << "settings close first";
  EXPECT_FALSE(p.h().Find("Canvas/Exit"));

  p.StartPlaying();
  p.Back();
  EXPECT_FALSE(p.h().Find("Canvas/Exit")) << "nothing during a game";
  Global::Restart();
  ASSERT_TRUE(p.h().WaitUntilShown("Canvas/Final"));
  p.Back();
  EXPECT_TRUE(p.h().Find("Canvas/Final")) << "nothing on the result screen";
  EXPECT_FALSE(p.h().Find("Canvas/Exit"));
}

TEST(MainScene, QuitDialogStaysOrQuits) {
  Player p;
  ASSERT_TRUE(p.h().WaitUntilShown("Canvas/Main"));
  p.Back();
  ASSERT_TRUE(p.Tap("Canvas/Exit/Page/BtnNo"));
  p.h().Step();
  EXPECT_FALSE(p.h().Find("Canvas/Exit"));
  EXPECT_FALSE(p.h().engine().quitRequested());
  p.Back();
  ASSERT_TRUE(p.Tap("Canvas/Exit/Page/BtnYes"));
  EXPECT_TRUE(p.h().engine().quitRequested());
}

TEST(MainScene, RatingOpensOnceAfterLevelTwoIsWon) {
  Player p(2);
  p.StartPlaying();
  Global::NextLevel();
  ASSERT_TRUE(p.Tap("Canvas/Final/BtnNoThanks"));
  ASSERT_TRUE(p.h().WaitUntilShown("Canvas/Main"));
  ASSERT_TRUE(p.h().WaitUntilShown("Canvas/Rate/Page1")) << "when the doors have opened";
  ASSERT_TRUE(p.Tap("Canvas/Rate/Page1/BtnYes"));
  ASSERT_TRUE(p.Tap("Canvas/Rate/Page2/BtnSubmit"));
  EXPECT_FALSE(p.h().Find("Canvas/Rate"));
  EXPECT_EQ(p.f.host().CallsTo("internalRating").size(), 1u);

  // Level 3 won: no second request.
  ASSERT_TRUE(p.Tap("Canvas/Main/BtnPlay"));
  Global::NextLevel();
  ASSERT_TRUE(p.Tap("Canvas/Final/BtnNoThanks"));
  ASSERT_TRUE(p.h().WaitUntilShown("Canvas/Main"));
  // The dialog would open only when the doors have opened, so looking for it earlier would prove
  // nothing. The extra half second gives it the time to appear.
  ASSERT_TRUE(p.h().WaitUntilHidden("Canvas/Common/Fade"));
  p.h().Advance(0.5);
  EXPECT_FALSE(p.h().Find("Canvas/Rate"));
  EXPECT_EQ(p.h().prefs().GetInt("CurLevel"), 4);
}

TEST(MainScene, SettingsSwitchesAreStored) {
  Player p;
  ASSERT_TRUE(p.h().WaitUntilShown("Canvas/Main"));
  ASSERT_TRUE(p.h().Press("Canvas/Main/BtnSettings"));
  // The pointer is kept across the tap, so the later check sees the same image change its sprite.
  auto* icon = p.h().FindComponent<engine::Image>("Canvas/Settings/Panel/SoundRow/Icon");
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->sprite.name(), "icon_sound_on");
  EXPECT_EQ(p.Label("Canvas/Settings/Panel/Version"), std::string("Lockup ") + LOCKUP_VERSION);
  ASSERT_TRUE(p.Tap("Canvas/Settings/Panel/SoundRow/BtnSound"));
  EXPECT_TRUE(p.h().Find("Canvas/Settings/Panel/SoundRow/BtnSound/Off"));
  // The default of 1 makes a missing key read as switched on, so a 0 here can only come from a
  // stored value.
  EXPECT_EQ(p.h().prefs().GetInt("Music", 1), 0);
  EXPECT_EQ(icon->sprite.name(), "icon_sound_off") << "the icon shows the switch";
  ASSERT_TRUE(p.h().Press("Canvas/Settings/Panel/VibroRow/BtnVibro"));
  p.h().Step();
  EXPECT_EQ(p.h().prefs().GetInt("Vibrate", 1), 0);
  ASSERT_TRUE(p.h().Press("Canvas/Settings/Panel/BtnBack"));
  p.h().Step();
  EXPECT_FALSE(p.h().Find("Canvas/Settings"));
}

// Every button of the interface clicks, and only a quick tap is a click.
TEST(MainScene, ButtonsPlayTheClickSound) {
  Player p;
  ASSERT_TRUE(p.h().WaitUntilShown("Canvas/Main"));
  AudioManager& audio = *AudioManager::Instance();
  // The buttons pressed below play through this one source, so a single pointer serves all the
  // checks. It has to exist before the first press, hence the check that it was preloaded.
  engine::AudioSource* click = audio.SingleVoice("button");
  ASSERT_TRUE(click) << "preloaded";
  EXPECT_FALSE(click->isPlaying());
  ASSERT_TRUE(p.h().Press("Canvas/Main/BtnSettings"));
  EXPECT_TRUE(click->isPlaying()) << "the settings button";
  ASSERT_TRUE(p.h().WaitUntilShown("Canvas/Settings/Panel/BtnBack"));
  // Stopped before each further press, so that isPlaying() tells of the new press and not of the
  // last one's sound still running.
  click->Stop();
  ASSERT_TRUE(p.h().Press("Canvas/Settings/Panel/BtnBack"));
  EXPECT_TRUE(click->isPlaying()) << "the back button";
  click->Stop();
  ASSERT_TRUE(p.Tap("Canvas/Main/BtnPlay"));
  EXPECT_TRUE(click->isPlaying()) << "the play button";

  // With the sound switched off nothing clicks.
  click->Stop();
  audio.SetIsMusicOn(false);
  ASSERT_TRUE(p.h().WaitUntilShown("Canvas/Game/BtnPre"));
  ASSERT_TRUE(p.h().Press("Canvas/Game/BtnPre"));
  EXPECT_FALSE(click->isPlaying());
}

TEST(MainScene, ScreenReviewOpensEachScreenTheWayTheGameDoes) {
  struct Case {
    const char* screen;
    const char* shown;
  } cases[] = {{"settings", "Canvas/Settings"}, {"quit", "Canvas/Exit"},
               {"win", "Canvas/Final/Completed"}, {"loss", "Canvas/Final/Failed"},
               {"second", "Canvas/Final/BtnAdRetry"}, {"game", "Canvas/Game"}};
  for (const Case& c : cases) {
    // A new player for each case starts from a new store and a new scene, so no screen left by the
    // case before can satisfy the wait.
    Player p;
    ScreenReview::Start(p.h().engine(), c.screen);
    EXPECT_TRUE(p.h().WaitUntilShown(c.shown)) << c.screen;
  }
  EXPECT_FALSE(ScreenReview::Known("nope"));
}
