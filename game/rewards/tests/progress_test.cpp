// The character progress screen on the main scene, reached as a player reaches it: a stand-in
// level is won, the result screen's no-thanks button flies the coins, and the progress screen
// opens. Buttons are pressed through the real event system.
#include <algorithm>
#include <cmath>

#include "game/flow/tests/flow_fixture.h"
#include "engine/ui/text.h"
#include "game/rewards/charater_skin.h"
#include "game/screens/coin_anim.h"
#include "game/rewards/ui3d.h"
#include "game/rewards/ui_progress.h"

using namespace lockup;
using namespace lockup::testing;

namespace {

using Event = std::vector<engine::HostValue>;

// The store before the run. The progress rows (content/Data/Reward/Reward_Progress) earn skins
// 13, 14, 15, 16, 17 with shares of 25, 20, 20, 15 and 10 percent.
struct Seed : StoreSeed {
  // A player on level 5 with 100 coins. The tests change just the fields they care about, and that
  // has to happen before Player writes the seed out.
  Seed() {
    level = 5;
    coins = 100;
  }
};

const char* const kScreen = "Canvas/Progress";
const char* const kFill = "Canvas/Progress/AddProgress/BtnAddProgress";
const char* const kContinue = "Canvas/Progress/AddProgress/BtnContinue";
const char* const kGetIt = "Canvas/Progress/Unlock/BtnGetIt";
const char* const kGet = "Canvas/Progress/Get/BtnGet";
const char* const kNoThanks = "Canvas/Progress/BtnNoThanks";

struct Player {
  explicit Player(const Seed& s) : f(s.Write(dir), "Main") {
    // The chests are other screens: stand-ins record that the chain reached them.
    f.global().IsAlwaysShowKeyBoxUI = false;
    // With the switches off, the stored keys and the level decide what follows. A test that wants
    // a switch on has to set it after construction.
    f.global().IsAlwaysShowLuckyBoxUI = false;
    keyChest = StandIn("KeyChestStandIn");
    luckyChest = StandIn("LuckyChestStandIn");
    f.ui().uiBestReward = keyChest;
    f.ui().uiReward = luckyChest;
  }
  // Puts a bare screen under the canvas and leaves it inactive, so that it counts as closed until
  // the chain shows it.
  UIBase* StandIn(const char* name) {
    engine::SceneObject* canvas = h().Find("Canvas");
    engine::SceneObject& o = h().scene().CreateObject(name, &canvas->transform());
    auto* screen = o.AddComponent<UIBase>();
    o.SetActive(false);
    return screen;
  }
  Harness& h() { return f.h; }
  UIProgress& screen() { return *static_cast<UIProgress*>(f.ui().uiProgress.get()); }
  std::string Label(std::string_view path) {
    auto* text = h().FindComponent<engine::Text>(path);
    // A missing label gives a text naming its path, so a failed comparison says what was looked
    // for and nothing null is read.
    return text ? text->text : "<no label at " + std::string(path) + ">";
  }
  float Scale(std::string_view path) {
    engine::SceneObject* o = h().Find(path);
    // The value -1 for a missing object can't be mistaken for 0, which is a button that is there
    // but hasn't grown yet, nor for the full size of 1 that Tap waits for.
    return o ? o->transform().localScale().x : -1;
  }
  // Waits for a button to be shown and grown to full size, then taps it.
  bool Tap(std::string_view path, double timeout = 6) {
    // Buttons grow in from scale 0, so being present isn't enough. When full size isn't reached in
    // time the result is false and nothing is pressed.
    if (!h().RunUntil([&] { return std::abs(Scale(path) - 1) < 1e-3f; }, timeout)) return false;
    return h().Press(path);
  }
  void VideosReady(bool ready = true) { f.host().Answer("internalIsVideoAdsReady", ready); }
  void VideosWatched() {
    // Readiness comes first: without a ready video the game doesn't ask the host to show one, and
    // the callback below would have nothing to follow.
    VideosReady();
    f.host().PostAfter("internalShowVideoAds", "VideoAdsClosedCallBack", "video");
  }
  void VideosSkipped() {
    VideosReady();
    f.host().PostAfter("internalShowVideoAds", "VideoAdsSkippedCallBack", "video");
  }
  bool Logged(const Event& e) {
    auto all = f.Events();
    // Compares whole events, so name, order and number of values all have to match.
    return std::find(all.begin(), all.end(), e) != all.end();
  }
  // Plays the stored level, wins it and declines the double reward: the progress screen opens.
  void WinToProgress() {
    ASSERT_TRUE(h().WaitUntilShown("Canvas/Main/BtnPlay"));
    // The fade has to be gone before Play is tapped. Starting from the main screen also lets a
    // test call this again for a second win.
    ASSERT_TRUE(h().WaitUntilHidden("Canvas/Common/Fade"));
    ASSERT_TRUE(Tap("Canvas/Main/BtnPlay"));
    ASSERT_TRUE(h().WaitUntilShown("Canvas/Game"));
    Global::NextLevel();
    ASSERT_TRUE(Tap("Canvas/Final/BtnNoThanks"));
    ASSERT_TRUE(h().WaitUntilShown(kScreen));
    // Drops the calls made on the way here, so that counts such as one vibration apply to the
    // progress screen alone. The answers set up for videos stay in force.
    f.host().ClearCalls();
  }
  // Until the first fill has run and its buttons are up.
  void WaitForFirstFill() { ASSERT_TRUE(h().RunUntil([&] { return h().Find(kFill) || h().Find(kGetIt); }, 3)); }
  // Keeps the stored order, so a test can also check where a new skin was added.
  std::vector<int> Owned() {
    std::vector<int> ids;
    for (int id : PrefsManager::Instance()->ChaUnlock()) ids.push_back(id);
    return ids;
  }

  // Has to be declared before f: the constructor writes the seed into this folder to start the
  // game, and the folder must outlast it.
  engine::testing::TempDir dir;
  Flow f;
  UIBase* keyChest = nullptr;
  UIBase* luckyChest = nullptr;
};

}  // namespace

TEST(UIProgress, FirstFillAddsTheRowShareStepByStepThenOffersTheVideo) {
  Seed s;
  // Row 0 adds 25 percent, so the bar runs from 20 to 45.
  s.progress = 0.2f;
  Player p(s);
  p.WinToProgress();
  EXPECT_EQ(p.Label("Canvas/Progress/AddProgress/Percent"), "20%");
  EXPECT_EQ(p.Label("Canvas/Progress/CoinPill/Coins"), "150") << "the coins of the win";
  // The extra share on offer for a video, separate from the 25 percent of the row.
  EXPECT_EQ(p.screen().adAddProgress->text, "+15%");
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(p.h().Find("Canvas/Progress/AddProgress/Items/Item" + std::to_string(i)) != nullptr, i == 0) << i;
  auto* fill = p.h().FindComponent<engine::Image>("Canvas/Progress/AddProgress/Items/Item0/Fill");
  ASSERT_TRUE(fill);
  EXPECT_FLOAT_EQ(fill->fillAmount, 0.2f);

  // The fill: every step shows the percentage of the bar as it is, never going back.
  std::vector<std::string> shown;
  // The wait doubles as a recorder: its condition runs again and again while the bar moves, noting
  // the amount each time and the label when it has changed. It ends when the video button appears,
  // which is after the fill.
  std::vector<float> amounts;
  ASSERT_TRUE(p.h().RunUntil(
      [&] {
        amounts.push_back(fill->fillAmount);
        std::string label = p.Label("Canvas/Progress/AddProgress/Percent");
        if (shown.empty() || shown.back() != label) shown.push_back(label);
        return p.h().Find(kFill) != nullptr;
      },
      3));
  EXPECT_TRUE(std::is_sorted(amounts.begin(), amounts.end()));
  EXPECT_FLOAT_EQ(amounts.back(), 0.45f);
  // From 20 to 45 there are 26 whole percentages, so more than 10 different labels means a visible
  // count and not a jump.
  EXPECT_GT(shown.size(), 10u) << "the label counts up with the bar";
  EXPECT_EQ(shown.front(), "20%");
  EXPECT_EQ(shown.back(), "45%");
  EXPECT_FLOAT_EQ(p.h().prefs().GetFloat("ChaProgress"), 0.45f);
  EXPECT_EQ(p.h().prefs().GetInt("ChaProgressIndex"), 0);
  EXPECT_TRUE(p.Logged({"Ads", "Ads_VideoAppeart", "Ads_Progress"}));
  EXPECT_EQ(p.f.host().CallsTo("vibrateWave").size(), 1u);

  // No thanks waits 2 s behind the video button.
  ASSERT_TRUE(p.h().Find(kNoThanks));
  // 1.9 s is just short of the delay, and the further 0.5 s leaves the button time to grow. It can
  // be found throughout, so its scale tells whether it has come.
  p.h().Advance(1.9);
  EXPECT_EQ(p.Scale(kNoThanks), 0) << "not yet";
  p.h().Advance(0.5);
  EXPECT_FLOAT_EQ(p.Scale(kNoThanks), 1);
  EXPECT_EQ(p.f.host().CallsTo("stopVibrate").size(), 1u) << "the wave stops 0.8 s after it started";
}

TEST(UIProgress, TheFillPageShowsTheRowsSkinInThePreview) {
  Seed s;
  // Index 2 is the third row, counted from 0, which earns skin 15.
  s.index = 2;  // skin 15, the robot
  Player p(s);
  p.WinToProgress();
  UI3d* preview = UI3d::Instance();
  // Checked link by link, because the lines below follow the same pointers.
  ASSERT_TRUE(preview && preview->charaterSkin && preview->charaterSkin->currSkin);
  EXPECT_EQ(preview->charaterSkin->currSkin->name(), "Progress_Robot");
  ASSERT_TRUE(preview->charaterSkin->mAnimator);
  // One frame for the animator to enter the pose before its state is read.
  p.h().Step();
  const std::string pose = p.f.global().skinDic.at(15).pose;
  EXPECT_EQ(preview->charaterSkin->mAnimator->GetCurrentAnimatorStateInfo(0).name, pose) << "the skin's showcase pose";
  EXPECT_TRUE(p.h().Find("Canvas/Progress/AddProgress/Items/Item2"));
  EXPECT_FALSE(p.h().Find("Canvas/Progress/AddProgress/Items/Item0"));
  EXPECT_FALSE(p.h().Find("Canvas/Progress/UnlockCha")) << "the preview waits for a full bar";
  // The page displays the very texture the preview renders into, so the two pointers have to be
  // equal.
  EXPECT_EQ(p.screen().unlockCha->mainTexture(), preview->GetRenderTexture().get());
}

TEST(UIProgress, VideoAddsTheExtraShareAndContinueGoesOn) {
  Seed s;
  s.progress = 0.2f;
  s.index = 1;  // a share of 20: the first fill ends at 40 %
  Player p(s);
  // Set before the win, because the page looks different without a ready video: the button is then
  // grey and doesn't shine.
  p.VideosWatched();
  p.WinToProgress();
  p.WaitForFirstFill();
  EXPECT_EQ(p.Label("Canvas/Progress/AddProgress/Percent"), "40%");
  ASSERT_TRUE(p.Tap(kFill));
  ASSERT_TRUE(p.h().WaitUntilHidden(kFill));
  EXPECT_FALSE(p.h().Find(kNoThanks));
  ASSERT_TRUE(p.Tap(kContinue, 3));
  // 40 percent after the row's share and 15 more for the video.
  EXPECT_EQ(p.Label("Canvas/Progress/AddProgress/Percent"), "55%");
  EXPECT_FLOAT_EQ(p.h().prefs().GetFloat("ChaProgress"), 0.55f);
  EXPECT_FALSE(p.h().Find(kFill)) << "no second video";
  EXPECT_EQ(p.f.host().CallsTo("internalShowVideoAds").size(), 1u);
  // Each step of the video is reported twice, under the name of this placement and under a common
  // sum.
  for (const char* step : {"Video_Click", "Ads_VideoPlay", "Ads_VideoPlaySuccess"}) {
    EXPECT_TRUE(p.Logged({"Ads", step, "Ads_Progress"})) << step;
    EXPECT_TRUE(p.Logged({"Ads", step, "Ads_Sum"})) << step;
  }

  ASSERT_TRUE(p.h().WaitUntilShown("Canvas/Main"));
  EXPECT_FALSE(p.h().Find(kScreen));
  EXPECT_EQ(p.Label("Canvas/Main/Level"), "LEVEL 6");
  // 100 coins at the start and 50 for the win; the progress screen adds none.
  EXPECT_EQ(p.h().prefs().GetInt("CoinNum"), 150);
  // The bar isn't full, so the player still owns the starting skin and nothing else.
  EXPECT_EQ(p.Owned(), std::vector<int>{1});
}

TEST(UIProgress, VideoThatCompletesTheBarLeadsToTheOffer) {
  Seed s;
  s.progress = 0.65f;
  s.index = 1;  // 65 + 20 = 85, then 15 more fills it
  Player p(s);
  p.VideosWatched();
  p.WinToProgress();
  p.WaitForFirstFill();
  ASSERT_TRUE(p.Tap(kFill));
  ASSERT_TRUE(p.h().WaitUntilShown("Canvas/Progress/Unlock"));
  EXPECT_FALSE(p.h().Find(kContinue));
  // The label keeps showing the full bar, while the store already stands at 0 for the next skin.
  EXPECT_EQ(p.Label("Canvas/Progress/AddProgress/Percent"), "100%");
  EXPECT_FLOAT_EQ(p.h().prefs().GetFloat("ChaProgress"), 0) << "the excess is dropped";
  EXPECT_EQ(p.h().prefs().GetInt("ChaProgressIndex"), 2);
  EXPECT_TRUE(p.Logged({"Ads", "Ads_VideoAppeart", "Ads_Character"}));
  EXPECT_EQ(UI3d::Instance()->charaterSkin->currSkin->name(), "Progress_Clown") << "the row that was current";
}

// The bar is full on the first fill: the stored index moves on by the cyclic search, and the
// offer page shows the skin of the row that was current.
TEST(UIProgress, FullBarMovesTheIndexOnAndOffersTheRowsSkin) {
  // The seed of one run and what should follow: nextIndex is the row the store moves on to,
  // offered is the model of the row the bar was filled for. Rows 0 to 4 earn skins 13 to 17, so
  // owning 17 and 13 rules out rows 4 and 0.
  struct Case {
    int index;
    float progress;
    std::string owned;
    int nextIndex;
    const char* offered;
  } cases[] = {
      {0, 0.9f, "1", 1, "Progress_Ninja"},               // 90 + 25: the next row
      {3, 0.9f, "1,17,13", 1, "Progress_Wizard"},        // rows 4 and 0 owned: on to row 1
      {4, 0.95f, "1,13", 1, "Progress_Golden"},          // wraps around, passing the owned row 0
      {2, 0.85f, "1,13,14,16,17", 2, "Progress_Robot"},  // every other row owned: back to this one
      {1, 0.8f, "1,13,14,16,17", 2, "Progress_Clown"},   // won meanwhile in the store, still offered
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offered);
    Seed s;
    s.index = c.index;
    s.progress = c.progress;
    s.owned = c.owned;
    Player p(s);
    p.WinToProgress();
    ASSERT_TRUE(p.h().WaitUntilShown("Canvas/Progress/Unlock", 3));
    EXPECT_EQ(p.h().prefs().GetInt("ChaProgressIndex"), c.nextIndex);
    EXPECT_FLOAT_EQ(p.h().prefs().GetFloat("ChaProgress"), 0);
    // The stored index has moved on by now, but the screen has to keep its own, or it would offer
    // the skin of the next row.
    EXPECT_EQ(p.screen().currIndex, c.index) << "the screen keeps showing its row";
    EXPECT_EQ(UI3d::Instance()->charaterSkin->currSkin->name(), c.offered);
    EXPECT_TRUE(p.h().WaitUntilShown("Canvas/Progress/UnlockCha"));
    EXPECT_FALSE(p.h().Find(kFill)) << "no extra share on a full bar";
  }
}

TEST(UIProgress, SkinVideoGrantsWearsAndAnnouncesTheSkin) {
  Seed s;
  s.progress = 0.9f;
  s.index = 0;
  // The worn skin is 2, so the change to 13 below can't be mistaken for a value that was there
  // before.
  s.owned = "1,2";
  s.worn = 2;
  Player p(s);
  p.VideosWatched();
  std::vector<int> announced;
  // Registered before the win, so that a change announced at any point on the way would be
  // noticed. The list must end with the single id 13.
  p.f.global().AddChangePlayerSkin([&](int id) { announced.push_back(id); });
  p.WinToProgress();
  ASSERT_TRUE(p.Tap(kGetIt));
  ASSERT_TRUE(p.h().WaitUntilShown("Canvas/Progress/Get"));
  EXPECT_FALSE(p.h().Find("Canvas/Progress/Unlock"));
  EXPECT_FALSE(p.h().Find(kNoThanks));
  EXPECT_TRUE(p.h().Find("Canvas/Progress/UnlockCha")) << "the won skin stays in view";
  // The new skin goes to the end of the list, in memory as well as in the saved text.
  EXPECT_EQ(p.Owned(), (std::vector<int>{1, 2, 13}));
  EXPECT_EQ(p.h().prefs().GetString("ChaUnlock"), "1,2,13");
  EXPECT_EQ(p.h().prefs().GetInt("PlayerID"), 13);
  EXPECT_EQ(announced, std::vector<int>{13});
  EXPECT_TRUE(p.Logged({"Character", "Progress", "13"}));
  EXPECT_TRUE(p.Logged({"Ads", "Ads_VideoPlaySuccess", "Ads_Character"}));
  EXPECT_EQ(p.f.host().CallsTo("vibrate").size(), 1u);

  ASSERT_TRUE(p.Tap(kGet));
  ASSERT_TRUE(p.h().WaitUntilShown("Canvas/Main"));
  EXPECT_EQ(p.Label("Canvas/Main/Level"), "LEVEL 6");
  // 90 and 25 percent filled row 0, and row 1 is the next one not owned.
  EXPECT_EQ(p.h().prefs().GetInt("ChaProgressIndex"), 1);
}

TEST(UIProgress, GrantingASkinAlreadyOwnedChangesNothing) {
  Seed s;
  s.progress = 0.9f;
  s.index = 0;
  // Skin 13, which row 0 offers, is owned already, but 2 is worn. The video must neither add 13 a
  // second time nor put it on.
  s.owned = "1,13,2";
  s.worn = 2;
  Player p(s);
  p.VideosWatched();
  p.WinToProgress();
  ASSERT_TRUE(p.Tap(kGetIt));
  ASSERT_TRUE(p.h().WaitUntilShown("Canvas/Progress/Get"));
  EXPECT_EQ(p.h().prefs().GetString("ChaUnlock"), "1,13,2");
  EXPECT_EQ(p.h().prefs().GetInt("PlayerID"), 2);
}

TEST(UIProgress, DecliningBothOffersGrantsNothing) {
  Seed s;
  // The first win takes the bar from 50 to 75 percent, the second adds 25 and fills it.
  s.progress = 0.5f;
  s.index = 0;
  Player p(s);
  // Videos are ready but no ending is set up; the test checks that none is asked for.
  p.VideosReady();
  p.WinToProgress();
  p.WaitForFirstFill();
  ASSERT_TRUE(p.Tap(kNoThanks));
  ASSERT_TRUE(p.h().WaitUntilShown("Canvas/Main"));
  EXPECT_FLOAT_EQ(p.h().prefs().GetFloat("ChaProgress"), 0.75f);
  EXPECT_TRUE(p.f.host().CallsTo("internalShowVideoAds").empty());

  // The next win fills the bar; the offer is declined too.
  p.f.host().ClearCalls();
  p.WinToProgress();
  ASSERT_TRUE(p.h().WaitUntilShown("Canvas/Progress/Unlock", 3));
  ASSERT_TRUE(p.Tap(kNoThanks));
  ASSERT_TRUE(p.h().WaitUntilShown("Canvas/Main"));
  // Filling the bar wins the offer and not the skin: it is granted by the video, while the index
  // moves on either way.
  EXPECT_EQ(p.Owned(), std::vector<int>{1}) << "the skin on offer is not granted";
  EXPECT_EQ(p.h().prefs().GetInt("PlayerID"), 1);
  EXPECT_EQ(p.h().prefs().GetInt("ChaProgressIndex"), 1) << "the bar goes on to the next skin";
  EXPECT_TRUE(p.f.host().CallsTo("internalShowVideoAds").empty());
  EXPECT_EQ(p.Label("Canvas/Main/Level"), "LEVEL 7");
}

TEST(UIProgress, NoVideoReadyShowsGreyStillButtonsAndAPressOnlyLogsTheClick) {
  Seed s;
  Player p(s);
  p.VideosReady(false);
  p.WinToProgress();
  p.WaitForFirstFill();
  // Waits for full size by hand, because Press is called directly below and the colours are read
  // first.
  ASSERT_TRUE(p.h().RunUntil([&] { return std::abs(p.Scale(kFill) - 1) < 1e-3f; }, 1));
  for (auto* g : p.h().Find(kFill)->GetComponentsInChildren<engine::Graphic>(true))
    EXPECT_EQ(g->color, engine::Color(0.5f, 0.5f, 0.5f, 1)) << g->object().name();
  EXPECT_FALSE(p.screen().addProgressAdButtonBlink->moveTween.IsActive()) << "no shine without a video";
  ASSERT_TRUE(p.h().Press(kFill));
  // Time in which a video could have been asked for, before its absence is checked.
  p.h().Advance(0.5);
  EXPECT_TRUE(p.Logged({"Ads", "Video_Click", "Ads_Progress"}));
  EXPECT_FALSE(p.Logged({"Ads", "Ads_VideoPlay", "Ads_Progress"}));
  EXPECT_TRUE(p.f.host().CallsTo("internalShowVideoAds").empty());
  EXPECT_TRUE(p.h().Find(kFill)) << "the button stays";
  EXPECT_TRUE(p.Tap(kNoThanks, 3)) << "and the way on is still offered";
}

TEST(UIProgress, ASkippedVideoChangesNothing) {
  Seed s;
  s.progress = 0.2f;
  Player p(s);
  // The video is shown and then broken off, so the game hears of it through the skipped callback.
  p.VideosSkipped();
  p.WinToProgress();
  p.WaitForFirstFill();
  ASSERT_TRUE(p.Tap(kFill));
  // Long enough for a wrongly granted share to show up. The bar has to stay at 20 + 25 = 45
  // percent and not reach 60.
  p.h().Advance(1.5);
  EXPECT_TRUE(p.Logged({"Ads", "Video_Skip", "Ads_Progress"}));
  EXPECT_FALSE(p.Logged({"Ads", "Ads_VideoPlaySuccess", "Ads_Progress"}));
  EXPECT_FLOAT_EQ(p.h().prefs().GetFloat("ChaProgress"), 0.45f);
  EXPECT_TRUE(p.h().Find(kFill));
  EXPECT_FALSE(p.h().Find(kContinue));
  EXPECT_TRUE(p.screen().addProgressAdButtonBlink->moveTween.IsActive()) << "still offered, still shining";
}

// Where the chain goes after the progress screen.
TEST(UIProgress, LeavingHandsOverToTheKeyChestTheLuckyChestOrTheNextLevel) {
  // Three keys or the key switch lead to the key chest, and that is decided first. Otherwise a win
  // of level 3 or 7, or the lucky switch, leads to the lucky chest. Two keys aren't enough, and
  // levels 5 and 8 lead straight on.
  struct Case {
    int keys;
    int levelWon;
    bool alwaysKeyChest, alwaysLuckyChest;
    const char* next;
  } cases[] = {
      {3, 5, false, false, "key chest"},
      {3, 7, false, false, "key chest"},  // keys first, even when a lucky chest is due
      {0, 5, true, false, "key chest"},
      {2, 7, false, false, "lucky chest"},
      {0, 3, false, false, "lucky chest"},
      {0, 6, false, true, "lucky chest"},
      {2, 8, false, false, "next level"},
      {0, 5, false, false, "next level"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.keys) + " keys, level " + std::to_string(c.levelWon));
    Seed s;
    s.keys = c.keys;
    s.level = c.levelWon;
    Player p(s);
    // Set here and not in the seed, because the constructor of Player turns both switches off.
    p.f.global().IsAlwaysShowKeyBoxUI = c.alwaysKeyChest;
    p.f.global().IsAlwaysShowLuckyBoxUI = c.alwaysLuckyChest;
    int shown = 0;
    p.keyChest->onShow = p.luckyChest->onShow = [&] { ++shown; };
    p.WinToProgress();
    p.WaitForFirstFill();
    ASSERT_TRUE(p.Tap(kNoThanks));
    // Calls the handler directly, past the event system, so that the second click gets through
    // even if the button no longer takes taps.
    p.screen().OnBtnNoThanksClick();  // pressed again while leaving
    ASSERT_TRUE(p.h().WaitUntilHidden(kScreen));
    p.h().Advance(1.5);
    std::string reached = p.keyChest->isOpen()       ? "key chest"
                          : p.luckyChest->isOpen()    ? "lucky chest"
                          : p.f.ui().uiMain->isOpen() ? "next level"
                                                      : "nowhere";
    EXPECT_EQ(reached, c.next);
    if (reached == "next level") {
      EXPECT_EQ(p.Label("Canvas/Main/Level"), "LEVEL " + std::to_string(c.levelWon + 1));
      EXPECT_EQ(shown, 0);
    } else {
      EXPECT_EQ(shown, 1) << "one hand-over however often it is pressed";
      EXPECT_FALSE(p.h().Find("Canvas/Common/Fade")) << "the chest screen leads on itself";
    }
  }
}

TEST(UIProgress, AChestScreenNotInTheSceneIsPassedBy) {
  Seed s;
  s.keys = 3;
  Player p(s);
  // Three keys would lead to the key chest. Without that screen the chain has to go on instead of
  // stopping at a null pointer; level 5 has no lucky chest due, so the next level follows.
  p.f.ui().uiBestReward = nullptr;
  p.WinToProgress();
  p.WaitForFirstFill();
  ASSERT_TRUE(p.Tap(kNoThanks));
  ASSERT_TRUE(p.h().WaitUntilShown("Canvas/Main"));
  EXPECT_EQ(p.Label("Canvas/Main/Level"), "LEVEL 6");
}

// Once the last progress skin is won, the result screen passes this screen by.
TEST(UIProgress, AfterTheLastSkinTheBarIsDoneForGood) {
  Seed s;
  // Row 3 earns skin 16, the one progress skin missing from the owned list. The bar is filled from
  // 90 percent by the row's 15.
  s.index = 3;
  s.progress = 0.9f;
  s.owned = "1,13,14,15,17";
  Player p(s);
  p.VideosWatched();
  p.WinToProgress();
  ASSERT_TRUE(p.h().WaitUntilShown("Canvas/Progress/Unlock", 3));
  // The search comes back to row 3 because its skin isn't owned at the moment the bar fills. The
  // mark for being done is set later, once the skin has been won.
  EXPECT_EQ(p.h().prefs().GetInt("ChaProgressIndex"), 3) << "its own skin is still to be won";
  ASSERT_TRUE(p.Tap(kGetIt));
  ASSERT_TRUE(p.Tap(kGet));
  ASSERT_TRUE(p.h().WaitUntilShown("Canvas/Main"));
  EXPECT_EQ(p.h().prefs().GetInt("PlayerID"), 16);

  // The second win is played by hand, because WinToProgress would wait for the progress screen,
  // which must stay away this time.
  ASSERT_TRUE(p.h().WaitUntilHidden("Canvas/Common/Fade"));
  ASSERT_TRUE(p.Tap("Canvas/Main/BtnPlay"));
  ASSERT_TRUE(p.h().WaitUntilShown("Canvas/Game"));
  Global::NextLevel();
  ASSERT_TRUE(p.Tap("Canvas/Final/BtnNoThanks"));
  ASSERT_TRUE(p.h().WaitUntilShown("Canvas/Common/Fade"));
  ASSERT_TRUE(p.h().WaitUntilShown("Canvas/Main"));
  // -1 means that there is no row left to earn, which is what makes the result screen go on to the
  // next level.
  EXPECT_EQ(p.h().prefs().GetInt("ChaProgressIndex"), -1);
  EXPECT_FALSE(p.f.ui().uiProgress->isOpen());
  EXPECT_EQ(p.Label("Canvas/Main/Level"), "LEVEL 7");
}

// Opened with no row to earn (a stored index past the table): it says so and goes on.
TEST(UIProgress, OpenedWithoutARowItGoesOn) {
  Seed s;
  // The table ends at index 4, so 9 has no row.
  s.index = 9;
  Player p(s);
  ASSERT_TRUE(p.h().WaitUntilShown("Canvas/Main"));
  // The screen is opened directly, without a win. It has to turn the request down within Show
  // itself, since it is checked to be closed with no frame in between.
  p.f.ui().uiMain->Close();
  p.f.ui().uiProgress->Show();
  EXPECT_FALSE(p.f.ui().uiProgress->isOpen());
  EXPECT_TRUE(p.h().LogContains("UIProgress: no progress row 9", engine::LogLevel::Error));
  ASSERT_TRUE(p.h().WaitUntilShown("Canvas/Main"));
  EXPECT_EQ(p.h().prefs().GetInt("ChaProgressIndex"), 9) << "nothing lost";
}
