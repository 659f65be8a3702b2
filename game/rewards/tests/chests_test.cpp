/*
 * Tests the two reward chests, first their draw rules as plain static functions, then the chest
 * and key models, then whole screens played on the main scene. The draw tests feed hand-built
 * tables and seeded random numbers to the functions, so they need no scene. The screen tests go
 * through MainFlow, which writes stored progress to a temporary folder before the game starts,
 * wins a level and presses widgets by path. Results are read back from the store, from the host's
 * event log and from the screen objects, so that a label, the saved balance and the reported
 * events can be held against one another. Video answers have to be given to the host before the
 * button that asks for a video is pressed.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "game/flow/tests/flow_fixture.h"
#include "engine/anim/animator.h"
#include "engine/core/random.h"
#include "engine/render/camera.h"
#include "game/base/res_center.h"
#include "game/rewards/best_grid.h"
#include "game/rewards/big_chest.h"
#include "game/rewards/key_entity.h"
#include "game/rewards/little_chest.h"
#include "game/rewards/ui_best_reward.h"
#include "game/rewards/ui_reward.h"

using namespace lockup;
using namespace lockup::testing;

namespace {
// Builds a lucky table from (reward, weight) pairs. Ids are numbered from 1 in the order given, so
// {{100, 50}, {150, 0}} becomes ids 1 and 2.
BetterList<Reward_LuckyBox> Lucky(std::initializer_list<std::pair<int, int>> rewardWeight) {
  BetterList<Reward_LuckyBox> rows;
  int i = 1;
  for (auto [reward, weight] : rewardWeight) rows.Add({i++, reward, weight});
  return rows;
}

// A row that pays a skin from a list. The order of the ids matters, because BestSkin is expected
// to take the last unowned one.
Reward_KeyBox SkinRow(std::vector<int> skins, bool best) {
  Reward_KeyBox r;
  r.skin = true;
  r.rewardSkin = std::move(skins);
  r.best = best;
  return r;
}
// A row that pays coins. With max 0 the amount is fixed at min, as the row (50, 0) that pays 50
// shows further down; otherwise min is inclusive and max exclusive.
Reward_KeyBox CoinRow(int min, int max, bool best) {
  Reward_KeyBox r;
  r.rewardMin = min;
  r.rewardMax = max;
  r.best = best;
  return r;
}
BetterList<Reward_KeyBox> Table(std::initializer_list<Reward_KeyBox> rows) {
  BetterList<Reward_KeyBox> out;
  for (auto& r : rows) out.Add(r);
  return out;
}

// Stored progress before the run starts.
std::filesystem::path Seed(engine::testing::TempDir& d, int level, int coins, int keys) {
  // Works on the database directly, ahead of the game: the local handle is gone on return, and the
  // returned folder is what Flow is then started with.
  auto prefs = engine::Prefs::Open(d.path() / "prefs.db");
  prefs->SetInt("CurLevel", level);
  prefs->SetInt("CoinNum", coins);
  prefs->SetInt("KeyCount", keys);
  prefs->SetInt("ChaProgressIndex", -1);  // the progress skins are all earned: the chests come next
  return d.path();
}

// A running game with a prepared store. The member order matters: dir is built before the
// constructor hands it to Seed, and it outlives f, which runs on the files inside it.
struct MainFlow {
  MainFlow(int level, int coins, int keys) : f(Seed(dir, level, coins, keys), "Main") {}
  engine::testing::TempDir dir;
  Flow f;
  Harness& h() { return f.h; }
  // Reads the saved value and not a screen's own copy, so a check through this proves that the
  // change reached the store.
  int Stored(const char* key) { return f.h.prefs().GetInt(key); }
  // Ads events with that name and value.
  int AdsEvents(const std::string& name, const std::string& value) {
    int n = 0;
    for (auto& e : f.Events())
      if (e.size() == 3 && e[0].AsString("") == "Ads" && e[1].AsString("") == name && e[2].AsString("") == value) ++n;
    return n;
  }
  // Sets up both halves of a watched video: the host says one is ready, and showing it is followed
  // by the closed callback. Without the first half the game logs the click and plays nothing.
  void VideoWillFinish() {
    f.host().Answer("internalIsVideoAdsReady", true);
    f.host().PostAfter("internalShowVideoAds", "VideoAdsClosedCallBack", "video");
  }
  // Wins the level and takes the single reward on the result screen.
  void WinAndTakeReward() {
    // The level is won by a direct call, without playing it. A failed ASSERT in this helper
    // returns from the helper alone; the calling test carries on and fails at its own next check.
    Global::NextLevel();
    ASSERT_TRUE(h().WaitUntilShown("Canvas/Final/BtnNoThanks"));
    h().Advance(0.4);
    ASSERT_TRUE(h().Press("Canvas/Final/BtnNoThanks"));
  }
  // Taps a cell of the key chest once the screen takes taps; true when it opened.
  bool OpenCell(int i) {
    auto* screen = static_cast<UIBestReward*>(f.ui().uiBestReward.get());
    BestGrid* grid = screen->bestGrids[size_t(i)].get();
    // The press is repeated on each poll until the cell reports itself open, and is held back
    // while the screen is locked. A cell that is already open also gives true, so a test that
    // counts openings must pass a new index each time.
    return h().RunUntil([&] {
      if (!screen->isLocked) h().Press("Canvas/BestReward/Grids/Cell" + std::to_string(i));
      return grid->IsOpened;
    }, 6);
  }
  // Closes the best page when this opening brought it.
  void DismissBestPage() {
    // The draw decides whether a best page comes, so its absence within 0.7 s is a normal result
    // and not a failure. Left open, the page would stand between the test and the next cell.
    if (!h().WaitUntilShown("Canvas/BestReward/BestPage", 0.7)) return;
    ASSERT_TRUE(PressWhenReady("Canvas/BestReward/BestPage/BtnContinue"));
    ASSERT_TRUE(h().WaitUntilHidden("Canvas/BestReward/BestPage", 2));
  }
  // Presses once the widget can take the tap.
  bool PressWhenReady(const std::string& path, double timeout = 6) {
    // Press reports whether the tap was taken, so retrying it covers widgets that are still
    // hidden, growing or locked. The result is false once the timeout has run out.
    return h().RunUntil([&] { return h().Press(path); }, timeout);
  }
};
}  // namespace

// ---- the lucky chest's draw ----

TEST(LuckyChestDraw, RowsOfTheRunningTotal) {
  // One lookup: the weights of the table, the number r that was drawn, and the expected row index,
  // with -1 for no row.
  struct Case {
    std::vector<int> weights;
    int r;
    int row;
  };
  // A row is hit when r is below the running total up to and including it. Weights 50, 30, 20 give
  // totals 50, 80, 100: 49 falls in row 0, 50 in row 1, 80 in row 2, and 100 is past the end. With
  // 0, 10, 0, 5 the totals are 0, 10, 10, 15, so 10 skips the empty row 2 and lands in row 3.
  const Case cases[] = {
      {{50, 30, 20}, 0, 0},   {{50, 30, 20}, 49, 0}, {{50, 30, 20}, 50, 1}, {{50, 30, 20}, 79, 1},
      {{50, 30, 20}, 80, 2},  {{50, 30, 20}, 99, 2}, {{50, 30, 20}, 100, -1}, {{50, 30, 20}, -1, -1},
      {{0, 10, 0, 5}, 0, 1},  {{0, 10, 0, 5}, 9, 1}, {{0, 10, 0, 5}, 10, 3}, {{0, 10, 0, 5}, 14, 3},
      {{-5, 10}, 0, 1},       {{7}, 6, 0},           {{}, 0, -1},
  };
  for (const Case& c : cases) {
    BetterList<Reward_LuckyBox> rows;
    // Ids and rewards are filler here; the expected row follows from the weights and r.
    for (size_t i = 0; i < c.weights.size(); ++i) rows.Add({int(i), int(i + 1) * 100, c.weights[i]});
    EXPECT_EQ(UIReward::RowAt(rows, c.r), c.row) << "r " << c.r << " over " << c.weights.size() << " rows";
  }
}

TEST(LuckyChestDraw, SeededDrawsFollowTheWeightsAndNeverHitAZeroRow) {
  // The fixed seed gives the same sequence on each run, so the share checks below can't fail now
  // and then by chance.
  engine::Random random(7);
  auto rows = Lucky({{100, 50}, {150, 0}, {200, 30}, {300, 20}});
  std::map<int, int> seen;
  const int n = 10000;
  for (int i = 0; i < n; ++i) ++seen[UIReward::DrawReward(rows, random)];
  EXPECT_EQ(seen.count(150), 0u) << "weight 0 is never drawn";
  EXPECT_EQ(seen[100] + seen[200] + seen[300], n) << "only table rewards";
  // The weights add up to 100, so the shares are 0.5, 0.3 and 0.2. Over 10000 draws the spread of
  // a 0.5 share is about 0.005, which makes the margin of 0.03 roughly six times that.
  EXPECT_NEAR(seen[100] / double(n), 0.5, 0.03);
  EXPECT_NEAR(seen[200] / double(n), 0.3, 0.03);
  EXPECT_NEAR(seen[300] / double(n), 0.2, 0.03);
}

TEST(LuckyChestDraw, NoWeightPaysNothing) {
  engine::Random random(3);
  // Three tables without a positive weight: no rows, zero weights and a negative one. Each has to
  // end in a reward of 0.
  for (auto rows : {Lucky({}), Lucky({{500, 0}, {1000, 0}}), Lucky({{500, -4}})})
    for (int i = 0; i < 50; ++i) EXPECT_EQ(UIReward::DrawReward(rows, random), 0);
}

// ---- the key chest's openings and best prize ----

TEST(KeyChestDraw, CoinsByTheDrawAndTheBestOnce) {
  // One opening of the key chest: b is the random number handed to Draw, openTimes counts openings
  // from 1, and hasOpenBest tells whether a best has already come in this visit.
  struct Case {
    int b, openTimes;
    bool hasOpenBest;
    int min, max;  // coins, inclusive
    bool best;
  };
  // A b of 1 gives the best unless there has been one, in which case it pays 30 to 110. Larger
  // numbers pay less: 2 gives 90 to 110, 3 and 4 give 70 to 90, 5 and 8 give 50 to 70, 9 and 12
  // give 30 to 50. The ninth opening forces a best whatever b is, but not when one has already
  // come, as in {5, 9, true}.
  const Case cases[] = {
      {1, 1, false, 200, 200, true},  {1, 4, true, 30, 110, false}, {2, 1, false, 90, 110, false},
      {3, 2, false, 70, 90, false},   {4, 8, false, 70, 90, false}, {5, 3, false, 50, 70, false},
      {8, 3, false, 50, 70, false},   {9, 5, false, 30, 50, false}, {12, 8, false, 30, 50, false},
      {12, 9, false, 200, 200, true}, {5, 9, true, 50, 70, false},  {2, 9, false, 200, 200, true},
  };
  engine::Random random(11);
  for (const Case& c : cases) {
    // The set is ordered, so its first and last elements are the lowest and highest amounts seen.
    // The widest range, 30 to 110, holds 81 whole numbers, and 400 draws are meant to reach both
    // its ends.
    std::set<int> coins;
    for (int i = 0; i < 400; ++i) {
      auto o = UIBestReward::Draw(c.b, c.openTimes, c.hasOpenBest, random);
      EXPECT_EQ(o.isBest, c.best) << "b " << c.b << " opening " << c.openTimes;
      coins.insert(o.coins);
    }
    EXPECT_EQ(*coins.begin(), c.min) << "b " << c.b << ": the low end is reached";
    EXPECT_EQ(*coins.rbegin(), c.max) << "b " << c.b << ": the high end is reached";
  }
}

TEST(KeyChestDraw, ABestComesByTheNinthOpeningAtTheLatestAndOnlyOnce) {
  engine::Random random(5);
  int firstOpenings = 0;
  for (int visit = 0; visit < 300; ++visit) {
    bool hasOpenBest = false;
    int bests = 0, at = 0;
    for (int opening = 1; opening <= 9; ++opening) {
      auto o = UIBestReward::Draw(random.Range(1, 13), opening, hasOpenBest, random);
      if (o.isBest) {
        // Draw takes the flag as an argument, so the caller has to carry it from one opening to
        // the next. Without this line a later b of 1 or the ninth opening would bring a second
        // best.
        hasOpenBest = true;
        ++bests;
        at = opening;
      }
    }
    ASSERT_EQ(bests, 1) << "visit " << visit;
    if (at < 9) ++firstOpenings;
  }
  // With b spread evenly over 1 to 12, a 1 turns up within the first eight openings in about half
  // the visits, since 1 - (11/12)^8 is about 0.50. That is some 150 of 300, well above the limit
  // of 100.
  EXPECT_GT(firstOpenings, 100) << "b = 1 brings it earlier in most visits";
}

TEST(KeyChestBest, SkinRowAndSkinAndCoins) {
  // Makes an ownership check from a set of ids. The inner lambda holds its own copy of the set, so
  // it stays valid after the outer call has returned.
  auto owned = [](std::set<int> ids) { return [ids](int id) { return ids.count(id) > 0; }; };
  // Rows 0 and 2 are both best and skin, which shows that the later one wins. Row 5 lists a skin
  // but isn't best, so it must not be picked.
  auto table = Table({SkinRow({2, 3}, true), CoinRow(100, 201, false), SkinRow({7, 8, 9}, true), CoinRow(50, 0, false),
                      CoinRow(30, 61, false), SkinRow({20}, false)});
  EXPECT_EQ(UIBestReward::BestSkinRow(table), 2) << "the last row that is best and skin";
  EXPECT_EQ(UIBestReward::BestSkin(table, owned({})), 9) << "the last unowned id of the row";
  EXPECT_EQ(UIBestReward::BestSkin(table, owned({9})), 8);
  EXPECT_EQ(UIBestReward::BestSkin(table, owned({7, 8, 9})), -1) << "all owned: coins";

  // Here the best row, index 4, pays coins, and the skin row at index 5 isn't marked best. It is
  // found through the fallback to index 5 and not through its flags.
  auto noBestSkin = Table({CoinRow(10, 0, false), CoinRow(20, 0, false), CoinRow(30, 0, false), CoinRow(40, 0, false),
                           CoinRow(50, 0, true), SkinRow({4, 5}, false)});
  EXPECT_EQ(UIBestReward::BestSkinRow(noBestSkin), 5) << "no best skin row: the row at index 5";
  EXPECT_EQ(UIBestReward::BestSkin(noBestSkin, owned({})), 5);
  // A single row has no index 5 to fall back to, so there is no skin row at all.
  EXPECT_EQ(UIBestReward::BestSkinRow(Table({CoinRow(10, 0, true)})), -1);

  engine::Random random(2);
  EXPECT_EQ(UIBestReward::BestCoins(noBestSkin, random), 50) << "the first best row's amount";
  EXPECT_EQ(UIBestReward::BestCoins(table, random), 200) << "the first best row lists skins: the fixed 200";
  // The amount is random, so many draws are checked against the half-open range: 150 may come up,
  // 301 may not.
  for (int i = 0; i < 100; ++i) {
    int c = UIBestReward::BestCoins(Table({CoinRow(150, 301, true)}), random);
    EXPECT_GE(c, 150);
    EXPECT_LT(c, 301);
  }
}

// ---- models ----

TEST(ChestModels, OpenTriggerLiftsTheLidAndInitShutsItAgain) {
  Harness h(Definition(), EmptyScene());
  // The two screens use different chest components, so the same steps run once on each model.
  for (const char* path : {UIReward::kChestPath, UIBestReward::kChestPath}) {
    engine::SceneObject* model = ResCenter::InstantiateRes(path);
    ASSERT_NE(model, nullptr) << path;
    // Searches depth first for the part named Lid and gives null when a branch has none. It is a
    // std::function because the lambda has to call itself by name.
    std::function<engine::Transform*(engine::Transform&)> find = [&](engine::Transform& t) -> engine::Transform* {
      if (t.object().name() == "Lid") return &t;
      for (engine::Transform* c : t.children())
        if (engine::Transform* f = find(*c)) return f;
      return nullptr;
    };
    engine::Transform* lid = find(model->transform());
    ASSERT_NE(lid, nullptr) << path;
    auto open = [&] {
      // Tries BigChest first and otherwise takes the model to carry a LittleChest; a model with
      // neither would crash here and not fail a check.
      if (auto* big = model->GetComponent<BigChest>()) big->Open();
      else model->GetComponent<LittleChest>()->Open();
    };
    auto init = [&] {
      if (auto* big = model->GetComponent<BigChest>()) big->Init();
      else model->GetComponent<LittleChest>()->Init();
    };
    init();
    h.Step(2);
    // The shut angle is measured and not assumed to be 0, so the checks compare the lid with its
    // own resting pose. The two steps before it let Init take effect.
    const float closed = lid->localEulerAngles().z;
    open();
    h.Advance(0.8);
    EXPECT_GT(std::abs(lid->localEulerAngles().z - closed), 90) << path << ": the lid stands open";
    init();
    h.Step(2);
    EXPECT_NEAR(lid->localEulerAngles().z, closed, 1) << path << ": shut again for the next visit";
  }
}

TEST(KeyEntity, TurnsAboutTheWorldVertical) {
  Harness h(Definition(), EmptyScene());
  engine::SceneObject* key = ResCenter::InstantiateRes("3DUI/Key");
  ASSERT_NE(key, nullptr);
  ASSERT_NE(key->GetComponent<KeyEntity>(), nullptr);
  // With a tilt of 30 degrees the up vector has a height of about 0.87 and leans sideways. A turn
  // about world y swings the lean round and keeps the height, while a turn about the key's own
  // axis would leave the up vector where it was.
  key->transform().SetEulerAngles({0, 0, 30});  // tilted: the turn is still about world y
  h.Step();
  engine::Vec3 before = key->transform().up();
  h.Advance(0.5);  // 90 degrees at 180 per second
  engine::Vec3 after = key->transform().up();
  EXPECT_NEAR(before.y, after.y, 1e-3) << "the tilt against the vertical stays";
  // Compares the headings of the lean in the horizontal plane. The difference of two atan2 results
  // can be a full circle off, so it is folded first: 270 degrees becomes -90, and its size is the
  // expected quarter turn. The margin of 0.06 is about 3.4 degrees, or 0.02 s of turning.
  float turned = std::atan2(after.x, after.z) - std::atan2(before.x, before.z);
  EXPECT_NEAR(std::abs(std::remainder(turned, 2 * 3.14159265f)), 3.14159265f / 2, 0.06f);
}

// ---- the screens played on the main scene ----

TEST(UIReward, VideoOpensTheChestPaysAndLeadsToTheNextLevel) {
  MainFlow m(7, 100, 0);
  // With both switches off, the key count and the level won decide alone which chest comes. No
  // keys and level 7 leave the lucky chest.
  m.f.global().IsAlwaysShowKeyBoxUI = false;
  m.f.global().IsAlwaysShowLuckyBoxUI = false;
  m.VideoWillFinish();
  m.WinAndTakeReward();
  ASSERT_TRUE(m.h().WaitUntilShown("Canvas/Reward")) << "level 7 won: the lucky chest is due";
  auto& screen = *static_cast<UIReward*>(m.f.ui().uiReward.get());
  ASSERT_NE(screen.chestCam.get(), nullptr);
  EXPECT_TRUE(screen.chestCam->GetComponent<engine::Camera>()->target() != nullptr);
  EXPECT_EQ(m.AdsEvents("Ads_VideoAppeart", "Ads_Box"), 1);
  EXPECT_FALSE(m.h().Press("Canvas/Reward/BtnNoThanks")) << "No thanks comes after 3 s";

  ASSERT_TRUE(m.PressWhenReady("Canvas/Reward/BtnAdGet"));
  // The closed callback is posted by the host, so a few frames pass before the prize is read.
  m.h().Step(3);
  // The prize is random, so the test takes what the screen drew, checks that the table contains
  // it, and holds the balance and the label to the same number.
  const int paid = screen.prize;
  std::set<int> rewards;
  for (auto& row : m.f.global().reward_LuckyBoxList) rewards.insert(row.reward);
  EXPECT_TRUE(rewards.count(paid)) << paid;
  // 100 coins from the store and 50 from the win make 150 before the chest pays.
  EXPECT_EQ(m.Stored("CoinNum"), 150 + paid) << "paid at once";
  EXPECT_EQ(screen.rewardNumText->text, std::to_string(paid));
  EXPECT_EQ(m.AdsEvents("Video_Click", "Ads_Box"), 1);
  EXPECT_EQ(m.AdsEvents("Ads_VideoPlay", "Ads_Box"), 1);
  EXPECT_EQ(m.AdsEvents("Ads_VideoPlaySuccess", "Ads_Box"), 1);
  EXPECT_FALSE(screen.btnAdGet->activeSelf());

  ASSERT_TRUE(m.h().WaitUntilShown("Canvas/Reward/BtnContinue", 4));
  // The balance is saved at once, but the counter on the screen runs up to it, so it gets time to
  // arrive before it is read.
  m.h().Advance(0.5);
  EXPECT_EQ(screen.coinNum->text, std::to_string(150 + paid)) << "the counter reached the balance";
  ASSERT_TRUE(m.h().Press("Canvas/Reward/BtnContinue"));
  ASSERT_TRUE(m.h().WaitUntilHidden("Canvas/Reward"));
  EXPECT_TRUE(m.f.ui().uiMain->isOpen());
  EXPECT_FALSE(screen.chestCam->activeSelf()) << "the chest stage is off with the screen";
  EXPECT_EQ(m.Stored("CurLevel"), 8);
}

TEST(UIReward, NoThanksWithoutAVideoPaysNothing) {
  MainFlow m(3, 0, 0);
  m.f.global().IsAlwaysShowKeyBoxUI = false;
  m.WinAndTakeReward();
  ASSERT_TRUE(m.h().WaitUntilShown("Canvas/Reward"));
  // No video has been announced to the host in this test, so the press must end at the click
  // event.
  ASSERT_TRUE(m.PressWhenReady("Canvas/Reward/BtnAdGet")) << "a grey button still takes the press";
  m.h().Step(3);
  EXPECT_EQ(m.AdsEvents("Video_Click", "Ads_Box"), 1);
  EXPECT_EQ(m.AdsEvents("Ads_VideoPlay", "Ads_Box"), 0) << "no video ready: only the click";
  EXPECT_EQ(m.Stored("CoinNum"), 50);
  ASSERT_TRUE(m.PressWhenReady("Canvas/Reward/BtnNoThanks"));
  // Read straight after the press, while the screen is still on its way out.
  EXPECT_TRUE(static_cast<UIReward*>(m.f.ui().uiReward.get())->isLock) << "locked while leaving";
  ASSERT_TRUE(m.h().WaitUntilHidden("Canvas/Reward"));
  EXPECT_TRUE(m.f.ui().uiMain->isOpen());
  EXPECT_EQ(m.Stored("CoinNum"), 50);
}

TEST(UIReward, NotDueAfterLevelEight) {
  MainFlow m(8, 0, 0);
  m.f.global().IsAlwaysShowKeyBoxUI = false;
  m.f.global().IsAlwaysShowLuckyBoxUI = false;
  m.WinAndTakeReward();
  // A screen that must not come can't be waited for, so the test gives it 3 s in which it could
  // have appeared.
  m.h().Advance(3);
  EXPECT_FALSE(m.f.ui().uiReward->isOpen());
  EXPECT_TRUE(m.f.ui().uiMain->isOpen());
}

TEST(UIBestReward, ThreeKeysOpenThreeChestsAndSpendTheStoredKeys) {
  MainFlow m(4, 0, 3);
  m.f.global().IsAlwaysShowKeyBoxUI = false;
  m.f.global().IsAlwaysShowLuckyBoxUI = false;
  m.WinAndTakeReward();
  ASSERT_TRUE(m.h().WaitUntilShown("Canvas/BestReward")) << "3 keys held: the key chest";
  auto& screen = *static_cast<UIBestReward*>(m.f.ui().uiBestReward.get());
  ASSERT_EQ(screen.chests.size(), 9u);
  for (auto& c : screen.chests) ASSERT_NE(c.get(), nullptr);
  // The result of the press is left unchecked on purpose; what counts is that the cell stays shut.
  m.h().Press("Canvas/BestReward/Grids/Cell4");
  EXPECT_FALSE(screen.bestGrids[4]->IsOpened) << "locked during the start tween";

  // Taken after the win has been paid, so the difference at the end comes from the three cells
  // alone.
  const int before = m.Stored("CoinNum");
  ASSERT_TRUE(m.OpenCell(4));
  EXPECT_EQ(m.Stored("KeyCount"), 2);
  m.DismissBestPage();
  m.h().Press("Canvas/BestReward/Grids/Cell4");
  EXPECT_EQ(screen.keyCount, 2) << "an open cell is ignored";
  ASSERT_TRUE(m.OpenCell(0));
  m.DismissBestPage();
  ASSERT_TRUE(m.OpenCell(8));
  EXPECT_EQ(m.Stored("KeyCount"), 0);
  m.h().Press("Canvas/BestReward/Grids/Cell1");
  EXPECT_FALSE(screen.bestGrids[1]->IsOpened) << "no keys left";
  m.DismissBestPage();
  int coins = 0, bests = 0;
  for (int i : {0, 4, 8}) {
    // A best that is a skin pays no coins, so it counts as 0; a best paid in coins and the
    // ordinary cells count with their MoneyCount.
    coins += screen.bestGrids[size_t(i)]->IsSkin && screen.bestGrids[size_t(i)]->IsBest ? 0 : screen.bestGrids[size_t(i)]->MoneyCount;
    bests += screen.bestGrids[size_t(i)]->IsBest;
  }
  EXPECT_LE(bests, 1);
  EXPECT_EQ(m.Stored("CoinNum"), before + coins);
  ASSERT_TRUE(m.h().WaitUntilShown("Canvas/BestReward/BtnNoThanks", 4)) << "out of keys: the video and No thanks";
  EXPECT_TRUE(screen.btnAdAddKey->activeSelf());
  EXPECT_EQ(m.AdsEvents("Ads_VideoAppeart", "Ads_Key"), 1);
  m.h().Advance(0.4);
  ASSERT_TRUE(m.h().Press("Canvas/BestReward/BtnNoThanks"));
  ASSERT_TRUE(m.h().WaitUntilHidden("Canvas/BestReward"));
  // Leaves time for a wrongly chained lucky chest to open before its absence is checked.
  m.h().Advance(1.5);
  EXPECT_FALSE(m.f.ui().uiReward->isOpen()) << "level 4 won: no lucky chest";
  EXPECT_TRUE(m.f.ui().uiMain->isOpen()) << "the next level";
  EXPECT_EQ(m.Stored("CurLevel"), 5);
  EXPECT_FALSE(screen.chestCam->activeSelf());
  for (auto& c : screen.chests) EXPECT_FALSE(c->object().activeSelf());
}

TEST(UIBestReward, TwoVideosOpenAllNineWithOneBestThenContinueToTheLuckyChest) {
  MainFlow m(7, 0, 0);  // the always-show switch brings it with no keys held
  m.f.global().IsAlwaysShowKeyBoxUI = true;
  m.f.global().IsAlwaysShowLuckyBoxUI = false;
  m.VideoWillFinish();
  m.WinAndTakeReward();
  ASSERT_TRUE(m.h().WaitUntilShown("Canvas/BestReward"));
  auto& screen = *static_cast<UIBestReward*>(m.f.ui().uiBestReward.get());
  std::vector<int> skinsBefore;
  for (int i = 0; i < 9; ++i) {
    // Three openings are granted on entry and three more by each video, so videos are due before
    // cells 3 and 6: 3 + 3 + 3 covers the nine cells.
    if (i == 3 || i == 6) {
      ASSERT_TRUE(m.PressWhenReady("Canvas/BestReward/BtnAdAddKey")) << "opening " << i;
      m.h().Step(3);
      EXPECT_EQ(screen.keyCount, 3);
      EXPECT_EQ(m.Stored("KeyCount"), 3) << "the video stores three keys";
      // Level 7 has been won by now, so the level on record is the next one, 8.
      EXPECT_EQ(m.Stored("LAST_GET_KEY_LEVEL"), 8);
    }
    ASSERT_TRUE(m.OpenCell(i)) << "cell " << i;
    m.DismissBestPage();
  }
  int bests = 0;
  for (auto& g : screen.bestGrids) bests += g->IsBest;
  EXPECT_EQ(bests, 1) << "exactly one best, by the ninth at the latest";
  EXPECT_EQ(m.Stored("KeyCount"), 0);
  EXPECT_EQ(m.AdsEvents("Ads_VideoPlaySuccess", "Ads_Key"), 2);
  // The draw decides which skin is won, so the id is taken from the screen and then followed
  // through the unlock list, the worn skin and the event log.
  const int skin = screen.bestChaID;
  ASSERT_GE(skin, 0) << "a fresh player owns few skins: the best is a skin";
  EXPECT_TRUE(PrefsManager::Instance()->IsChaUnlock(skin));
  EXPECT_EQ(m.Stored("PlayerID"), skin) << "the won skin is equipped";
  int characterEvents = 0;
  for (auto& e : m.f.Events())
    if (e.size() == 3 && e[0].AsString("") == "Character" && e[1].AsString("") == "Box" && e[2].AsString("") == std::to_string(skin))
      ++characterEvents;
  EXPECT_EQ(characterEvents, 1);

  ASSERT_TRUE(m.PressWhenReady("Canvas/BestReward/BtnContinue")) << "all nine open: Continue";
  ASSERT_TRUE(m.h().WaitUntilShown("Canvas/Reward")) << "level 7 won: the lucky chest follows";
  EXPECT_FALSE(screen.isOpen());
}

TEST(UIBestReward, SkippedVideoOnlyLogsAndEnteringWithNoKeysKeepsTheStoreAtZero) {
  MainFlow m(5, 0, 0);
  m.f.global().IsAlwaysShowKeyBoxUI = true;
  m.f.global().IsAlwaysShowLuckyBoxUI = false;
  m.f.host().Answer("internalIsVideoAdsReady", true);
  // Like VideoWillFinish, but the video ends with the skipped callback, which must not grant keys.
  m.f.host().PostAfter("internalShowVideoAds", "VideoAdsSkippedCallBack", "video");
  m.WinAndTakeReward();
  ASSERT_TRUE(m.h().WaitUntilShown("Canvas/BestReward"));
  auto& screen = *static_cast<UIBestReward*>(m.f.ui().uiBestReward.get());
  // Three cells open although the store holds no keys, so the screen's count runs down from 3
  // while the stored one has nothing to give.
  for (int i : {0, 1, 2}) {
    ASSERT_TRUE(m.OpenCell(i));
    m.DismissBestPage();
  }
  EXPECT_EQ(m.Stored("KeyCount"), 0) << "never below 0";
  ASSERT_TRUE(m.PressWhenReady("Canvas/BestReward/BtnAdAddKey"));
  m.h().Step(3);
  EXPECT_EQ(m.AdsEvents("Video_Skip", "Ads_Key"), 1);
  EXPECT_EQ(screen.keyCount, 0) << "a skipped video gives no keys";
  m.h().Press("Canvas/BestReward/Grids/Cell3");
  EXPECT_FALSE(screen.bestGrids[3]->IsOpened);
}
