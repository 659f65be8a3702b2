// The whole reward chain between two levels on the game's main scene, played as a player plays
// it: the result screen, the character progress bar, the key chest, the lucky chest, the doors and
// the next level's main screen, every step through the screens' real buttons; and the store
// opened from the main screen, whose changed skin the prisoner of the level wears.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/ui/testing.h"
#include "engine/ui/text.h"
#include "game/flow/tests/flow_fixture.h"
#include "game/minigames/slap/da_er_guang_manager.h"
#include "game/minigames/slap/fan_ren_ctrl.h"
#include "game/minigames/slap/left_right_pointer.h"
#include "game/minigames/slap/ui_da_er_guang.h"
#include "game/rewards/best_grid.h"
#include "game/rewards/charater_skin.h"
#include "game/rewards/store_grid.h"
#include "game/rewards/ui_best_reward.h"
#include "game/rewards/ui_store.h"

using namespace lockup;
using namespace lockup::testing;

namespace {

using Event = std::vector<engine::HostValue>;
using Events = std::vector<Event>;
using Steps = std::vector<std::string>;

// The store before the run. The progress rows (content/Data/Reward/Reward_Progress) earn skins 13,
// 14, ... with a first share of 25 percent; the key chest's best row lists skins 2 to 12.
struct Seed : StoreSeed {
  Seed() {
    level = 3;        // level 3 won: the lucky chest is due (3 mod 4 = 3)
    progress = 0.9f;  // the win's 25 % fills the bar
  }
};

const std::string kBest = "Canvas/BestReward";
const std::string kStore = "Canvas/Store";

std::string Cell(int i) { return kBest + "/Grids/Cell" + std::to_string(i); }
std::string StoreCell(int i) { return kStore + "/Classic/Viewport/Strip/Cell" + std::to_string(i); }

// A player on the main scene: with the stand-in levels of kind 99, or with the game's own content
// (slap fights whose player prisoner wears the equipped skin).
struct Player {
  // `table`: a content root laid over the game's own, holding a level table of its own.
  Player(const Seed& s, bool realLevels, const engine::testing::TempDir* table = nullptr)
      : h(realLevels ? Definition() : WithStandIn(), Options(s.Write(dir), realLevels, table)) {
    h.Step(2);
    host().ClearCalls();
  }
  static engine::testing::HarnessOptions Options(std::filesystem::path dataDir, bool realLevels,
                                                 const engine::testing::TempDir* table) {
    if (!realLevels) return FlowOptions(std::move(dataDir), "Main");
    engine::testing::HarnessOptions o;
    o.dataDir = std::move(dataDir);
    if (table) {
      o.contentRoots = engine::ContentRootsFor(table->path());
      for (auto& root : engine::DefaultContentRoots()) o.contentRoots.push_back(root);
    }
    return o;
  }

  engine::TestHost& host() { return engine::testing::GetTestHost(h.engine()); }
  Global& global() { return *Global::Instance(); }
  UIManager& ui() { return *UIManager::Instance(); }
  UIBestReward& keyChest() { return static_cast<UIBestReward&>(*ui().uiBestReward); }
  UIStore& store() { return static_cast<UIStore&>(*ui().uiStore); }
  int Stored(const char* key) { return h.prefs().GetInt(key); }

  std::string Label(std::string_view path) {
    auto* text = h.FindComponent<engine::Text>(path);
    return text ? text->text : "<no label at " + std::string(path) + ">";
  }
  // Waits for a button to be shown and grown to full size (a blinking one pulses above it), then
  // taps it.
  bool Tap(std::string_view path, double timeout = 8) {
    if (!h.WaitUntilShown(path, timeout)) return false;
    engine::SceneObject* button = h.Find(path);
    if (!h.RunUntil([&] { return button->transform().localScale().x >= 0.999f; }, timeout)) return false;
    h.Advance(0.05);
    return h.Press(path);
  }
  void Videos(bool ready, bool watched) {
    host().Answer("internalIsVideoAdsReady", ready);
    if (watched) host().PostAfter("internalShowVideoAds", "VideoAdsClosedCallBack", "video");
  }
  // The video steps as logged, each "step placement", without the running "Ads_Sum" twins.
  Steps Ads() {
    Steps out;
    for (auto& e : AllEvents())
      if (e.size() == 3 && e[0].AsString("") == "Ads" && e[2].AsString("") != "Ads_Sum")
        out.push_back(e[1].AsString("") + " " + e[2].AsString(""));
    return out;
  }
  // The skins granted, as logged: {"Character", road, id}.
  Events Characters() {
    Events out;
    for (auto& e : AllEvents())
      if (!e.empty() && e[0].AsString("") == "Character") out.push_back(e);
    return out;
  }
  bool Logged(const Event& e) {
    auto all = AllEvents();
    return std::find(all.begin(), all.end(), e) != all.end();
  }
  Events AllEvents() {
    Events out;
    for (auto& c : host().CallsTo("flurryLogEventMap")) out.push_back(c.args);
    return out;
  }
  std::vector<int> Owned() { return {PrefsManager::Instance()->ChaUnlock().begin(), PrefsManager::Instance()->ChaUnlock().end()}; }

  // ---- the steps of the chain ----

  // From the main screen into the stored level (a stand-in level: won at once).
  void PlayAndWinStandIn() {
    ASSERT_TRUE(h.WaitUntilHidden("Canvas/Common/Fade"));
    ASSERT_TRUE(Tap("Canvas/Main/BtnPlay"));
    ASSERT_TRUE(h.WaitUntilShown("Canvas/Game"));
    Global::NextLevel();
    ASSERT_TRUE(h.WaitUntilShown("Canvas/Final/Completed"));
  }
  // The result screen: the double reward for a video, or the single one.
  void Result(bool takeDouble) {
    EXPECT_EQ(Label("Canvas/Final/Completed/Reward/Count"), "50");
    if (takeDouble) {
      ASSERT_TRUE(Tap("Canvas/Final/Completed/BtnAdDouble"));
      ASSERT_TRUE(h.RunUntil([&] { return Label("Canvas/Final/Completed/Reward/Count") == "100"; }, 2));
    } else {
      ASSERT_TRUE(Tap("Canvas/Final/BtnNoThanks"));
    }
  }
  // The progress screen with a full bar: the skin for a video, or no thanks. With `greyPress` the
  // video button is tapped first while no video is on hand.
  void Progress(bool takeSkin, bool greyPress) {
    ASSERT_TRUE(h.WaitUntilShown("Canvas/Progress/Unlock", 8)) << "the bar fills on the win";
    EXPECT_EQ(Label("Canvas/Progress/AddProgress/Percent"), "100%");
    if (greyPress) {
      ASSERT_TRUE(Tap("Canvas/Progress/Unlock/BtnGetIt"));
      h.Advance(0.6);
      EXPECT_TRUE(h.Find("Canvas/Progress/Unlock")) << "no video: the offer stays";
    }
    if (takeSkin) {
      ASSERT_TRUE(Tap("Canvas/Progress/Unlock/BtnGetIt"));
      ASSERT_TRUE(h.WaitUntilShown("Canvas/Progress/Get", 3));
      ASSERT_TRUE(Tap("Canvas/Progress/Get/BtnGet"));
    } else {
      ASSERT_TRUE(Tap("Canvas/Progress/BtnNoThanks"));
    }
    ASSERT_TRUE(h.WaitUntilHidden("Canvas/Progress"));
  }

  // What one visit of the key chest brought.
  struct Visit {
    int opened = 0;
    int keyVideos = 0;
    int coins = 0;      // paid by the opened cells, as their labels show
    int bestCell = -1;  // the cell of the best prize, -1 if none came up
    int bestSkin = -1;  // the skin it gave, -1 for coins
  };
  // Opens the chests in grid order; with `takeKeys` the key video is watched at least once and
  // until the best prize has come up. The player leaves by Continue when all nine are open, else by
  // No thanks.
  Visit KeyChest(bool takeKeys, bool greyPress) {
    Visit v;
    [&] {
      ASSERT_TRUE(h.WaitUntilShown(kBest));
      UIBestReward& screen = keyChest();
      for (int i = 0; i < 9; ++i) {
        BestGrid& grid = *screen.bestGrids[size_t(i)];
        ASSERT_TRUE(h.RunUntil(
            [&] {
              if (!screen.isLocked) h.Press(Cell(i));
              return grid.IsOpened;
            },
            6))
            << "cell " << i;
        ++v.opened;
        if (grid.IsBest) {
          EXPECT_EQ(v.bestCell, -1) << "one best a visit";
          v.bestCell = i;
          v.bestSkin = grid.IsSkin ? screen.bestChaID : -1;
        }
        if (grid.IsBest && grid.IsSkin) {
          ASSERT_TRUE(h.WaitUntilShown(Cell(i) + "/Best", 1));
          EXPECT_EQ(grid.best->sprite.name(), "shop_role" + std::to_string(v.bestSkin));
        } else {
          ASSERT_TRUE(h.WaitUntilShown(Cell(i) + "/Coin", 1));
          v.coins += std::stoi(Label(Cell(i) + "/Coin/Num"));
        }
        if (grid.IsBest) {
          ASSERT_TRUE(h.WaitUntilShown(kBest + "/BestPage", 1));
          ASSERT_TRUE(Tap(kBest + "/BestPage/BtnContinue"));
          ASSERT_TRUE(h.WaitUntilHidden(kBest + "/BestPage", 2));
        }
        if (screen.keyCount > 0 || v.opened == 9) continue;
        const bool more = takeKeys && (v.keyVideos == 0 || v.bestCell < 0);
        if (!more) break;
        ASSERT_TRUE(Tap(kBest + "/BtnAdAddKey"));
        ASSERT_TRUE(h.RunUntil([&] { return screen.keyCount == 3; }, 2)) << "three more keys";
        ++v.keyVideos;
      }
      if (v.opened == 9) {
        ASSERT_TRUE(Tap(kBest + "/BtnContinue"));
      } else {
        if (greyPress) {
          ASSERT_TRUE(Tap(kBest + "/BtnAdAddKey"));
          h.Advance(0.6);
          EXPECT_EQ(screen.keyCount, 0) << "no video: no keys";
        }
        ASSERT_TRUE(Tap(kBest + "/BtnNoThanks"));
      }
      ASSERT_TRUE(h.RunUntil([&] { return Label(kBest + "/CoinPill/Coins") == std::to_string(Stored("CoinNum")); }, 3))
          << "the counter ends at the balance";
      ASSERT_TRUE(h.WaitUntilHidden(kBest));
    }();
    return v;
  }
  // The lucky chest: opened for a video, or no thanks. Returns the prize paid.
  int LuckyChest(bool open, bool greyPress) {
    int prize = 0;
    [&] {
      ASSERT_TRUE(h.WaitUntilShown("Canvas/Reward"));
      if (greyPress) {
        ASSERT_TRUE(Tap("Canvas/Reward/BtnAdGet"));
        h.Advance(0.6);
        EXPECT_FALSE(h.Find("Canvas/Reward/Reward")) << "no video: the chest stays shut";
      }
      if (!open) {
        ASSERT_TRUE(Tap("Canvas/Reward/BtnNoThanks"));
        return;
      }
      ASSERT_TRUE(Tap("Canvas/Reward/BtnAdGet"));
      ASSERT_TRUE(h.WaitUntilShown("Canvas/Reward/Reward", 2));
      prize = std::stoi(Label("Canvas/Reward/Reward/Count"));
      ASSERT_TRUE(h.WaitUntilShown("Canvas/Reward/BtnContinue", 5)) << "when the coins have landed";
      ASSERT_TRUE(h.RunUntil([&] { return Label("Canvas/Reward/CoinPill/Coins") == std::to_string(Stored("CoinNum")); }, 2));
      ASSERT_TRUE(Tap("Canvas/Reward/BtnContinue"));
    }();
    return prize;
  }
  // The doors close and open on the next level's main screen.
  void NextLevelShown(int level) {
    ASSERT_TRUE(h.WaitUntilShown("Canvas/Common/Fade")) << "the doors close";
    ASSERT_TRUE(h.WaitUntilShown("Canvas/Main"));
    ASSERT_TRUE(h.WaitUntilHidden("Canvas/Common/Fade")) << "and open again";
    EXPECT_EQ(Label("Canvas/Main/Level"), "LEVEL " + std::to_string(level));
    EXPECT_EQ(Label("Canvas/Main/CoinPill/Coins"), std::to_string(Stored("CoinNum")));
    for (const char* screen : {"Canvas/Final", "Canvas/Progress", "Canvas/BestReward", "Canvas/Reward"})
      EXPECT_FALSE(h.Find(screen)) << screen;
  }

  // ---- the real slap levels ----

  // The skin of the current level's player prisoner, and the name of the model it wears.
  CharaterSkin* LevelPlayerSkin() {
    DaErGuangManager* m = DaErGuangManager::Instance();
    if (!m || m->fanRens.empty() || !m->fanRens[0]) return nullptr;
    return m->fanRens[0]->object().GetComponentInChildren<CharaterSkin>(true);
  }
  std::string LevelPlayerModel() {
    CharaterSkin* skin = LevelPlayerSkin();
    return skin && skin->currSkin ? skin->currSkin->name() : "";
  }
  std::string ModelOf(int skin) { return global().skinDic.at(skin).modelName; }
  // Two perfect slaps: the fight is won.
  void PlayAndWinSlap() {
    ASSERT_TRUE(h.WaitUntilHidden("Canvas/Common/Fade"));
    ASSERT_TRUE(Tap("Canvas/Main/BtnPlay"));
    ASSERT_TRUE(h.WaitUntilShown("Canvas/DaErGuang"));
    for (int slap = 0; slap < 2; ++slap) {
      DaErGuangManager* m = DaErGuangManager::Instance();
      ASSERT_TRUE(h.RunUntil([&] { return m->isDa && m->uiDaErGuang && m->uiDaErGuang->lrp->isStart; }, 8));
      m->uiDaErGuang->lrp->Stop();
      m->uiDaErGuang->lrp->localEulerAngles.z = 0;  // held at the centre: perfect
      ASSERT_TRUE(h.Press("Canvas/DaErGuang/Touch"));
      h.Advance(0.5);
    }
    ASSERT_TRUE(h.WaitUntilShown("Canvas/Final/Completed", 8));
  }

  engine::testing::TempDir dir;
  Harness h;
};

}  // namespace

// Every offer taken: the double reward, the progress skin, key videos until the best prize, the
// lucky chest; then the next level.
TEST(RewardChain, EveryVideoWatchedGrantsEachPrizeOnItsWayToTheNextLevel) {
  Seed s;
  s.coins = 20;
  s.keys = 3;
  Player p(s, false);
  p.Videos(true, true);

  p.PlayAndWinStandIn();
  p.Result(true);
  EXPECT_EQ(p.Stored("CoinNum"), 120) << "the win paid twice";
  EXPECT_EQ(p.Stored("CurLevel"), 4);

  p.Progress(true, false);
  EXPECT_EQ(p.Owned(), (std::vector<int>{1, 13}));
  EXPECT_EQ(p.Stored("PlayerID"), 13) << "the progress skin is worn at once";
  EXPECT_EQ(p.Stored("ChaProgressIndex"), 1);
  EXPECT_FLOAT_EQ(p.h.prefs().GetFloat("ChaProgress"), 0);

  ASSERT_TRUE(p.h.WaitUntilShown(kBest)) << "three keys held: the key chest";
  EXPECT_EQ(p.Label(kBest + "/CoinPill/Coins"), "120");
  Player::Visit v = p.KeyChest(true, false);
  ASSERT_GE(v.bestCell, 0) << "the keys were watched for until the best prize came";
  EXPECT_EQ(v.bestSkin, 12) << "the last skin of the best row not owned yet";
  EXPECT_GE(v.keyVideos, 1);
  EXPECT_EQ(v.opened, 3 * (v.keyVideos + 1));
  EXPECT_EQ(p.Stored("KeyCount"), 0) << "each opening spent a stored key, each video stored three";
  EXPECT_EQ(p.Stored("LAST_GET_KEY_LEVEL"), 4);
  EXPECT_EQ(p.Stored("CoinNum"), 120 + v.coins);
  EXPECT_EQ(p.Owned(), (std::vector<int>{1, 13, 12}));
  EXPECT_EQ(p.Stored("PlayerID"), 12) << "the best skin is worn";

  const int prize = p.LuckyChest(true, false);
  std::vector<int> prizes;
  for (auto& row : p.global().reward_LuckyBoxList) prizes.push_back(row.reward);
  EXPECT_NE(std::find(prizes.begin(), prizes.end(), prize), prizes.end()) << prize << " is a prize of the table";

  p.NextLevelShown(4);
  EXPECT_EQ(p.Stored("CoinNum"), 120 + v.coins + prize);
  EXPECT_EQ(p.Stored("KeyCount"), 0);
  EXPECT_EQ(p.h.prefs().GetString("ChaUnlock"), "1,13,12");
  EXPECT_EQ(p.Stored("PlayerID"), 12);
  EXPECT_EQ(p.Stored("ChaProgressIndex"), 1);
  EXPECT_EQ(p.Stored("CurLevel"), 4);
  EXPECT_EQ(p.global().CurLevelName, "Level_99_1") << "level 4 of a table of three";

  // Every offer appeared, was clicked, played and paid, in the order of the chain.
  auto watch = [](Steps& steps, const std::string& placement) {
    for (const char* step : {"Ads_VideoAppeart ", "Video_Click ", "Ads_VideoPlay ", "Ads_VideoPlaySuccess "})
      steps.push_back(step + placement);
  };
  Steps expected;
  watch(expected, "Ads_Sold");
  watch(expected, "Ads_Character");
  for (int i = 0; i < v.keyVideos; ++i) watch(expected, "Ads_Key");
  if (v.opened < 9) expected.push_back("Ads_VideoAppeart Ads_Key");  // declined at the end
  watch(expected, "Ads_Box");
  for (const char* step : {"Ads_Interstitial Appear", "Ads_Interstitial Should_Show"}) expected.push_back(step);  // the doors
  EXPECT_EQ(p.Ads(), expected);
  EXPECT_EQ(p.Characters(), (Events{{"Character", "Progress", "13"}, {"Character", "Box", "12"}}));
  EXPECT_EQ(p.host().CountOf("internalShowVideoAds"), 3 + v.keyVideos);
  EXPECT_TRUE(p.Logged({"Level1-50", "level_complete", "3"}));
}

// Every offer declined, with a video on hand or without one (the grey buttons are tapped too):
// only the win's coins and what the visit's three free keys open; the chain still reaches the next
// level.
TEST(RewardChain, EveryOfferDeclinedGrantsOnlyTheWinAndTheFreeChestsAndStillGoesOn) {
  struct Case {
    const char* what;
    bool videoReady;
  } cases[] = {{"declined with a video on hand", true}, {"no video to watch", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Seed s;
    s.coins = 20;
    s.keys = 3;  // the key chest opens for three keys held
    Player p(s, false);
    std::vector<int> told;
    p.global().AddChangePlayerSkin([&](int id) { told.push_back(id); });
    p.Videos(c.videoReady, true);
    const bool grey = !c.videoReady;

    p.PlayAndWinStandIn();
    if (grey) {
      ASSERT_TRUE(p.Tap("Canvas/Final/Completed/BtnAdDouble"));
      p.h.Advance(0.6);
      EXPECT_EQ(p.Label("Canvas/Final/Completed/Reward/Count"), "50");
    }
    p.Result(false);
    p.Progress(false, grey);
    EXPECT_EQ(p.Owned(), std::vector<int>{1}) << "the skin on offer is not granted";
    EXPECT_EQ(p.Stored("ChaProgressIndex"), 1) << "the bar goes on to the next skin";

    ASSERT_TRUE(p.h.WaitUntilShown(kBest)) << "three keys held: the key chest follows the win";
    Player::Visit v = p.KeyChest(false, grey);
    EXPECT_EQ(v.opened, 3) << "the visit's own three keys";
    EXPECT_EQ(v.keyVideos, 0);
    EXPECT_EQ(p.Stored("KeyCount"), 0) << "the three spent, no keys granted";

    EXPECT_EQ(p.LuckyChest(false, grey), 0);
    p.NextLevelShown(4);

    const bool bestSkin = v.bestSkin >= 0;
    EXPECT_EQ(p.Stored("CoinNum"), 20 + 50 + v.coins) << "the win once and the three chests";
    EXPECT_EQ(p.Owned(), (bestSkin ? std::vector<int>{1, v.bestSkin} : std::vector<int>{1}));
    EXPECT_EQ(p.Stored("PlayerID"), bestSkin ? v.bestSkin : 1);
    EXPECT_EQ(told, bestSkin ? std::vector<int>{v.bestSkin} : std::vector<int>{});
    EXPECT_EQ(p.Stored("ChaProgressIndex"), 1);
    EXPECT_FLOAT_EQ(p.h.prefs().GetFloat("ChaProgress"), 0);
    EXPECT_EQ(p.Stored("CurLevel"), 4);
    EXPECT_EQ(p.host().CountOf("internalShowVideoAds"), 0);

    // Each offer appeared; without a video a tap only logs the click; nothing played.
    Steps expected;
    for (const char* placement : {"Ads_Sold", "Ads_Character", "Ads_Key", "Ads_Box"}) {
      expected.push_back(std::string("Ads_VideoAppeart ") + placement);
      if (grey) expected.push_back(std::string("Video_Click ") + placement);
    }
    for (const char* step : {"Ads_Interstitial Appear", "Ads_Interstitial Should_Show"}) expected.push_back(step);
    EXPECT_EQ(p.Ads(), expected);
    EXPECT_EQ(p.Characters(), (bestSkin ? Events{{"Character", "Box", std::to_string(v.bestSkin)}} : Events{}));
  }
}

// The store on the game's own content: a purchase, a swipe to the second page, wearing an owned
// skin there, closing; the prisoner of the level behind the main screen is re-dressed, and the
// next level's prisoner wears the skin from the start.
TEST(RewardChain, TheStoresChangedSkinDressesThePrisonerOfThisLevelAndTheNext) {
  Seed s;
  s.level = 1;
  s.coins = 600;
  s.index = -1;  // no progress bar in the chain: the store is what is looked at
  s.owned = "1,9";
  s.worn = 1;
  s.keys = 3;  // so the key chest follows the win
  engine::testing::TempDir slaps;  // two slap fights in a row, which the game's own tables never play
  slaps.Write("Data/Level.csv", "*,id,type,typeid\n*,1,1,1\n*,2,1,2\n");
  Player p(s, true, &slaps);
  ASSERT_TRUE(p.h.WaitUntilShown("Canvas/Main"));
  ASSERT_TRUE(p.LevelPlayerSkin()) << "the slap level has the player's prisoner";
  engine::Ref<CharaterSkin> first(p.LevelPlayerSkin());
  EXPECT_EQ(p.LevelPlayerModel(), p.ModelOf(1));

  ASSERT_TRUE(p.Tap("Canvas/Main/BtnStore"));
  ASSERT_TRUE(p.h.WaitUntilShown(kStore));
  EXPECT_EQ(p.Label(kStore + "/CoinPill/Coins"), "600");

  // A purchase: a random locked skin of the first page, worn at once in the store.
  ASSERT_TRUE(p.Tap(kStore + "/Classic/BtnUnlock"));
  ASSERT_TRUE(p.h.RunUntil([&] { return !p.store().isLocked; }, 4)) << "the highlight run ends";
  const int bought = p.Stored("PlayerID");
  EXPECT_GE(bought, 2);
  EXPECT_LE(bought, 6) << "a skin of the first page";
  EXPECT_EQ(p.Stored("CoinNum"), 350);
  EXPECT_EQ(p.Stored("ChaUnlockCount"), 1);
  EXPECT_EQ(p.Label(kStore + "/CoinPill/Coins"), "350");
  EXPECT_EQ(p.store().classicGrids[size_t(bought - 1)]->bg->sprite.name(), StoreGrid::kFrameEquipped);

  // A swipe on the strip to the second page, and skin 9 worn there.
  auto from = engine::ScreenCenterOf(p.h.engine(), StoreCell(4));
  ASSERT_TRUE(from);
  engine::testing::Drag(p.h.engine(), *from, *from - engine::Vec2(220, 0), 8);
  p.h.Advance(0.5);
  EXPECT_EQ(p.store().pageIndex, 1);
  EXPECT_NEAR(p.store().dragItem->anchoredPosition.x, -720, 0.5f);
  ASSERT_TRUE(p.h.Press(StoreCell(8)));
  EXPECT_EQ(p.Stored("PlayerID"), 9);
  EXPECT_EQ(p.store().classicGrids[8]->bg->sprite.name(), StoreGrid::kFrameEquipped);
  EXPECT_EQ(p.store().classicGrids[size_t(bought - 1)]->bg->sprite.name(), StoreGrid::kFrameOwned);
  EXPECT_EQ(p.LevelPlayerModel(), p.ModelOf(1)) << "the level is told only when the store closes";

  ASSERT_TRUE(p.Tap(kStore + "/BtnBack"));
  ASSERT_TRUE(p.h.WaitUntilHidden(kStore));
  p.h.Step(2);
  EXPECT_EQ(first, p.LevelPlayerSkin()) << "the same prisoner, re-dressed";
  EXPECT_EQ(p.LevelPlayerModel(), p.ModelOf(9));
  EXPECT_EQ(p.Label("Canvas/Main/CoinPill/Coins"), "350");
  EXPECT_EQ(p.h.prefs().GetString("ChaUnlock"), "1,9," + std::to_string(bought));
  EXPECT_EQ(p.Characters(), (Events{{"Character", "Shop", std::to_string(bought)}}));

  // The fight is won and the chain declined: the next level's prisoner wears the worn skin.
  p.Videos(false, false);
  p.PlayAndWinSlap();
  EXPECT_EQ(p.LevelPlayerModel(), p.ModelOf(9)) << "the fight was fought in it";
  p.Result(false);
  Player::Visit v = p.KeyChest(false, false);
  p.NextLevelShown(2);  // level 1 won: no lucky chest
  const int worn = v.bestSkin >= 0 ? v.bestSkin : 9;  // the visit's free keys may have won the best skin
  EXPECT_EQ(p.Stored("PlayerID"), worn);
  ASSERT_TRUE(p.LevelPlayerSkin());
  EXPECT_FALSE(first) << "a new level, a new prisoner";
  EXPECT_EQ(p.global().CurLevelName, "Level_1_2");
  EXPECT_EQ(p.LevelPlayerModel(), p.ModelOf(worn));
  EXPECT_FALSE(p.h.LogContains("CharaterSkin", engine::LogLevel::Error));
}
