// The skin store: its rules on their own (price steps, snap thresholds, the highlight run), and
// the store on the game's main scene played through the harness: buying, swiping the strip,
// wearing a skin, the coin video, the back key in the middle of a purchase.
#include <algorithm>
#include <set>

#include "engine/core/random.h"
#include "engine/render/render_system.h"
#include "engine/ui/button.h"
#include "engine/ui/testing.h"
#include "engine/ui/text.h"
#include "game/flow/tests/flow_fixture.h"
#include "game/rewards/store_grid.h"
#include "game/rewards/ui3d.h"
#include "game/rewards/ui_store.h"
#include "game/services/phone.h"

using namespace lockup;
using namespace lockup::testing;

namespace {

using Events = std::vector<std::vector<engine::HostValue>>;
const std::string kStore = "Canvas/Store";
const std::string kStrip = kStore + "/Classic/Viewport/Strip";

// Cell numbers start at 0 and skin ids at 1, so Cell0 shows skin 1 and Cell11 skin 12. Cells 0 to
// 5 make up the first page and 6 to 11 the second.
std::string CellPath(int i) { return kStrip + "/Cell" + std::to_string(i); }

// A player on the main scene with a stored coin total, owned skins and worn skin.
struct Shopper {
  // Builds the harness on a folder whose prefs Options has already filled, so the game loads the
  // given state as a saved one. The host calls made while loading are dropped at the end, so the
  // tests count only what the store causes.
  explicit Shopper(int coins, std::string owned = "1", int worn = 1, int purchases = 0)
      : h(WithStandIn(), Options(dir, coins, owned, worn, purchases)) {
    h.Step(2);
    EXPECT_TRUE(h.WaitUntilShown("Canvas/Main")) << "the main screen after loading";
    host().ClearCalls();
  }
  // Runs inside the initializer of h, so it is static and works only on the folder passed in. The
  // prefs have to be written before the harness starts, because the game reads its saved state
  // while loading.
  static engine::testing::HarnessOptions Options(engine::testing::TempDir& d, int coins, const std::string& owned,
                                                 int worn, int purchases) {
    auto prefs = engine::Prefs::Open(d.path() / "prefs.db");
    prefs->SetInt("CoinNum", coins);
    prefs->SetString("ChaUnlock", owned);
    prefs->SetInt("PlayerID", worn);
    prefs->SetInt("ChaUnlockCount", purchases);
    engine::testing::HarnessOptions o = FlowOptions(d.path());
    o.scene = "Main";
    return o;
  }

  engine::TestHost& host() { return engine::testing::GetTestHost(h.engine()); }
  UIStore& store() { return static_cast<UIStore&>(*UIManager::Instance()->uiStore); }
  PrefsManager& prefs() { return *PrefsManager::Instance(); }
  StoreGrid& cell(int i) { return *store().classicGrids[size_t(i)]; }
  // Opens the store from the main screen's button, as a player does.
  void Open() {
    // A failed ASSERT returns from Open alone and not from the test that called it. The test then
    // carries on with a store that may be closed, so the first failure reported is the one to
    // read.
    ASSERT_TRUE(h.Press("Canvas/Main/BtnStore"));
    ASSERT_TRUE(h.WaitUntilShown(kStore));
  }
  // A missing label gives a text that holds the path, so a failed comparison names what was not
  // found and no null pointer is read.
  std::string Label(std::string_view path) {
    auto* text = h.FindComponent<engine::Text>(path);
    return text ? text->text : "<no label at " + std::string(path) + ">";
  }
  std::string Frame(StoreGrid& grid) { return grid.bg->sprite.name(); }
  // Keeps the stored order, in which a new purchase comes last. With only skin 1 owned before, the
  // won skin is therefore at index 1.
  std::vector<int> Owned() { return std::vector<int>(prefs().ChaUnlock().begin(), prefs().ChaUnlock().end()); }
  // Picks the calls whose first argument is "Character" and leaves out others sent through the
  // same host function, such as the "Ads" events of the coin video.
  Events ShopEvents() {
    Events out;
    for (auto& c : host().CallsTo("flurryLogEventMap"))
      if (c.args[0].AsString("") == "Character") out.push_back(c.args);
    return out;
  }
  // Compares the whole argument list, so an extra or missing argument is no match. It looks at the
  // calls since the last ClearCalls and ignores their order and number.
  bool Logged(const std::vector<engine::HostValue>& event) {
    auto calls = host().CallsTo("flurryLogEventMap");
    return std::any_of(calls.begin(), calls.end(), [&](auto& c) { return c.args == event; });
  }
  // The key is only queued by PushKey; the step after it runs the frame in which the game handles
  // it. This is a different way out from OnBtnBackClick, which is ignored while the store is
  // locked.
  void Back() {
    h.engine().Get<engine::Input>().PushKey(engine::Key::Back);
    h.Step();
  }
  // Index of the one cell of `cells` drawn lit (owned frame), or -1.
  int Lit(const std::vector<int>& cells) {
    int lit = -1;
    for (int i : cells)
      if (Frame(cell(i)) == StoreGrid::kFrameOwned) lit = i;
    return lit;
  }

  // Must stay above h. Members are built in the order they are declared and Options needs the
  // folder to build h; they are destroyed in reverse, so the folder also outlives the engine that
  // uses it.
  engine::testing::TempDir dir;
  Harness h;
};

}  // namespace

// The rules on their own.

TEST(StoreRules, PricesStepUpWithEachPurchaseAndStayAtTheLastStep) {
  // Uses the default config. The sixth purchase (count 5) reaches 1800, and the counts 6 and 40
  // check that a player beyond the last step still gets that price.
  RewardConfig config;
  const std::vector<std::pair<int, int>> cases = {{0, 250}, {1, 500}, {2, 800}, {3, 1200},
                                                  {4, 1500}, {5, 1800}, {6, 1800}, {40, 1800}};
  for (auto [purchases, price] : cases) EXPECT_EQ(config.StorePrice(purchases), price) << purchases << " purchases";
}

// Page 0 rests at x = 0 and page 1 at -720, and the page turns once the strip is more than about
// 45 away from its rest. From page 0, -45 stays and -50 turns; from page 1, -675 (45 away) stays
// and -670 turns back. Ends beyond the strip, such as 200 or -1000, stay on the nearest page.
TEST(StoreRules, ADragEndSnapsByThePageItStartedOn) {
  struct Case {
    int page;
    float x;
    int expected;
  };
  const Case cases[] = {{0, -40, 0}, {0, -45, 0}, {0, -50, 1}, {0, 200, 0}, {0, -900, 1},
                        {1, -680, 1}, {1, -675, 1}, {1, -670, 0}, {1, -1000, 1}, {1, 100, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(UIStore::PageAfterDrag(c.page, c.x), c.expected) << "page " << c.page << " ending at " << c.x;
}

TEST(StoreRules, TheHighlightNeverLightsTheSameCellTwiceInARow) {
  // The fixed seed makes the 400 picks the same on each run, so a failure can be repeated.
  engine::Random random(7);
  // The sets cover the smallest choice, where avoiding a repeat forces strict alternation, a first
  // page with gaps, and a full second page whose cell numbers do not start at 0.
  for (const std::vector<int>& candidates : {std::vector<int>{2, 4}, std::vector<int>{0, 1, 3, 5}, std::vector<int>{6, 7, 8, 9, 10, 11}}) {
    std::set<int> seen;
    // Minus one is no cell number, so the first pick may be any candidate.
    int lit = -1;
    for (int step = 0; step < 400; ++step) {
      int next = UIStore::NextHighlight(candidates, lit, random);
      ASSERT_NE(next, lit) << "step " << step;
      ASSERT_TRUE(std::count(candidates.begin(), candidates.end(), next)) << next << " is no candidate";
      seen.insert(next);
      lit = next;
    }
    EXPECT_EQ(seen.size(), candidates.size()) << "every candidate gets its turn";
  }
}

TEST(StoreRules, TheRunSlowsDownForItsLastTwoHighlights) {
  float total = 0;
  for (int count = 1; count <= UIStore::kHighlights; ++count) {
    // The count is the number of highlights already shown, starting at 1. Counts 1 to 14 wait 0.1
    // s and the last two 0.3 s, so the run takes 14 * 0.1 + 2 * 0.3 = 2 s, the length the timing
    // tests below build on.
    EXPECT_FLOAT_EQ(UIStore::HighlightWait(count), count < 15 ? 0.1f : 0.3f) << "after highlight " << count;
    total += UIStore::HighlightWait(count);
  }
  EXPECT_NEAR(total, 2.0f, 1e-4f);
}

// The store on the main scene.

TEST(Store, OpensWithTheBalanceThePriceAndEveryCellInItsState) {
  // Two earlier purchases put the price at its third step, 800. The worn skin 3 is in cell 2, the
  // owned skins 1 and 8 are in cells 0 and 7, and cell 1 stands for the locked ones.
  Shopper s(420, "1,3,8", 3, 2);
  s.Open();
  EXPECT_EQ(s.Label(kStore + "/CoinPill/Coins"), "420");
  EXPECT_EQ(s.Label(kStore + "/Classic/BtnUnlock/Price"), "800") << "the third purchase";
  EXPECT_EQ(s.Label(kStore + "/BtnAdAdd/Amount"), "+250");
  EXPECT_EQ(s.Frame(s.cell(2)), StoreGrid::kFrameEquipped);
  EXPECT_EQ(s.Frame(s.cell(0)), StoreGrid::kFrameOwned);
  EXPECT_EQ(s.Frame(s.cell(7)), StoreGrid::kFrameOwned);
  EXPECT_EQ(s.Frame(s.cell(1)), StoreGrid::kFrameLocked);
  EXPECT_TRUE(s.cell(1).icon->material) << "a locked skin is a silhouette";
  EXPECT_FALSE(s.cell(0).icon->material);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(s.cell(i).icon->sprite.name(), "shop_role" + std::to_string(i + 1));
  EXPECT_FALSE(s.store().btnUnlock->interactable) << "420 coins do not pay 800";
  EXPECT_FALSE(s.h.LogContains("", engine::LogLevel::Warning)) << "no content problems";
}

TEST(Store, WhileOpenItHidesTheLevelBehindItSoTheLevelIsNotDrawn) {
  Shopper s(420);
  // Held as a reference, so each later read gives the counts of the latest frame. That is why a
  // step comes before each check.
  const engine::RenderStats& stats = s.h.engine().Get<engine::RenderSystem>().stats();
  s.h.Step();
  EXPECT_EQ(stats.hiddenCameras, 0) << "the main screen shows the level";
  s.Open();
  s.h.Step(30);  // the opening tween ends
  EXPECT_GE(stats.hiddenCameras, 1) << "the store's opaque background covers the level's camera";
  s.Back();
  s.h.Step(30);
  EXPECT_EQ(stats.hiddenCameras, 0) << "closed: the level is drawn again";
}

TEST(Store, APurchaseTakesThePriceRunsTheHighlightsAndRevealsTheWonSkin) {
  Shopper s(600);
  s.Open();
  ASSERT_TRUE(s.store().btnUnlock->interactable);
  ASSERT_TRUE(s.h.Press(kStore + "/Classic/BtnUnlock"));

  // The first price is 250, so 600 leaves 350. The balance is checked both in PrefsManager and in
  // the stored prefs, since the two could drift apart.
  EXPECT_EQ(s.prefs().CoinNum(), 350);
  EXPECT_EQ(s.h.prefs().GetInt("CoinNum"), 350);
  EXPECT_EQ(s.h.prefs().GetInt("ChaUnlockCount"), 1);
  std::vector<int> owned = s.Owned();
  ASSERT_EQ(owned.size(), 2u);
  int won = owned[1];
  // Skin 1 is already owned and the first page ends at skin 6, so the draw can only give 2 to 6.
  EXPECT_GE(won, 2);
  EXPECT_LE(won, 6) << "a skin of the first page";
  EXPECT_EQ(s.prefs().PlayerID(), won) << "worn at once";
  EXPECT_EQ(s.h.prefs().GetString("ChaUnlock"), "1," + std::to_string(won));
  EXPECT_EQ(s.ShopEvents(), (Events{{"Character", "Shop", std::to_string(won)}}));
  EXPECT_EQ(s.Label(kStore + "/CoinPill/Coins"), "350");
  EXPECT_EQ(s.Label(kStore + "/Classic/BtnUnlock/Price"), "500");
  EXPECT_FALSE(s.store().btnUnlock->interactable) << "350 coins do not pay 500";
  // All the checks above pass while the run has only just begun: the purchase is saved and worn
  // first, and the highlights merely lead up to showing it.
  EXPECT_TRUE(s.store().isLocked) << "the highlight run has begun";

  // Input waits for the run: tabs and cells are ignored.
  s.store().OnBtnProgressionClick();
  // The handler was called directly, so it is the handler's own lock check that keeps the tab from
  // changing.
  EXPECT_TRUE(s.store().isClassic);
  ASSERT_TRUE(s.h.RunUntil([&] { return !s.store().isLocked; }, 3));
  int cellOfWon = won - 1;
  EXPECT_EQ(s.Frame(s.cell(cellOfWon)), StoreGrid::kFrameEquipped);
  EXPECT_EQ(s.Frame(s.cell(0)), StoreGrid::kFrameOwned);
  // The run lends the owned frame to locked cells as it passes. Each cell that was not won has to
  // be back to its locked frame afterwards.
  for (int i = 1; i < 12; ++i) {
    if (i == cellOfWon) continue;
    EXPECT_EQ(s.Frame(s.cell(i)), StoreGrid::kFrameLocked) << "cell " << i;
  }
}

TEST(Store, APurchaseIsOneCommitSoAKillNeverTakesTheCoinsWithoutTheSkin) {
  Shopper s(600);
  s.Open();
  // Taken after opening, so commits made while loading or opening the store do not count towards
  // the purchase.
  const size_t before = s.h.prefs().commits();
  ASSERT_TRUE(s.h.Press(kStore + "/Classic/BtnUnlock"));
  EXPECT_EQ(s.h.prefs().commits() - before, 1u) << "coins, purchase count and skin in one transaction";
  EXPECT_EQ(s.h.prefs().GetInt("CoinNum"), 350);
  EXPECT_EQ(s.h.prefs().GetInt("ChaUnlockCount"), 1);
  EXPECT_EQ(s.Owned().size(), 2u);
}

TEST(Store, WithTwoLockedSkinsTheRunAlternatesForSixteenHighlights) {
  // Skins 4 and 6 are the only ones locked on the first page, which are cells 3 and 5. The 250
  // coins pay exactly one purchase.
  Shopper s(250, "1,2,3,5");
  s.Open();
  const std::vector<int> candidates = {3, 5};
  ASSERT_TRUE(s.h.Press(kStore + "/Classic/BtnUnlock"));
  double start = s.h.time();
  int changes = 0, lit = s.Lit(candidates);
  ASSERT_NE(lit, -1) << "the first highlight shows at once";
  changes = 1;
  // The limit of 4 s, twice the length of the run, turns a run that never ends into a failed check
  // instead of an endless loop.
  while (s.store().isLocked && s.h.time() - start < 4) {
    s.h.Step();
    int now = s.Lit(candidates);
    // The lock is checked again because the step may just have ended the run. The reveal then
    // leaves neither cell with the owned frame, and the -1 from Lit must not count as a change.
    if (s.store().isLocked && now != lit) {
      ASSERT_NE(now, -1) << "one of the two is always lit during the run";
      ++changes;
      lit = now;
    }
  }
  EXPECT_FALSE(s.store().isLocked);
  EXPECT_EQ(changes, UIStore::kHighlights) << "two candidates: every highlight moves to the other cell";
  // 2 s of waits; each timer fires on the first frame at or after it is due.
  EXPECT_GE(s.h.time() - start, 2.0 - 1e-6);
  // Each of the 16 waits may end up to one frame late, and one more frame is allowed for the loop
  // itself: 17 / 60 is about 0.28 s.
  EXPECT_LE(s.h.time() - start, 2.0 + (UIStore::kHighlights + 1) / 60.0);
  int won = s.prefs().PlayerID();
  EXPECT_TRUE(won == 4 || won == 6);
  EXPECT_EQ(s.Frame(s.cell(won - 1)), StoreGrid::kFrameEquipped);
  // This is a cell number while won is a skin id: skin 4 is in cell 3, which leaves cell 5, and
  // skin 6 is in cell 5, which leaves cell 3.
  int other = won == 4 ? 5 : 3;
  EXPECT_EQ(s.Frame(s.cell(other)), StoreGrid::kFrameLocked) << "the reveal redraws the true state";
}

TEST(Store, TheLastLockedSkinOfAPageIsRevealedAtOnce) {
  // Only skin 6 is left on the first page. The price is still 250, because it follows the purchase
  // count, here 0, and not the number of owned skins. The 750 coins left would pay the next price
  // of 500, so the button goes grey for want of a locked skin.
  Shopper s(1000, "1,2,3,4,5");
  s.Open();
  ASSERT_TRUE(s.h.Press(kStore + "/Classic/BtnUnlock"));
  EXPECT_FALSE(s.store().isLocked) << "no highlight run";
  EXPECT_EQ(s.prefs().PlayerID(), 6);
  EXPECT_EQ(s.Frame(s.cell(5)), StoreGrid::kFrameEquipped);
  EXPECT_EQ(s.prefs().CoinNum(), 750);
  EXPECT_FALSE(s.store().btnUnlock->interactable) << "the page has nothing left to buy";
}

TEST(Store, APageWithNothingLockedOrTooFewCoinsRefusesThePurchase) {
  struct Case {
    int coins;
    std::string owned;
    const char* why;
  };
  // Each case has one reason to refuse: 5000 coins would pay any price, and 249 is one coin short
  // of 250 with five skins still locked.
  const Case cases[] = {{5000, "1,2,3,4,5,6", "every skin of the page is owned"}, {249, "1", "short of coins"}};
  for (const Case& c : cases) {
    Shopper s(c.coins, c.owned);
    s.Open();
    EXPECT_FALSE(s.store().btnUnlock->interactable) << c.why;
    EXPECT_TRUE(s.h.Press(kStore + "/Classic/BtnUnlock")) << c.why << ": a tap on the greyed button";
    // Calling the handler directly goes past the greyed button, so the purchase must check coins
    // and locked skins itself.
    s.store().OnBtnUnlockClick();  // and a press that still arrives
    EXPECT_EQ(s.prefs().CoinNum(), c.coins) << c.why;
    EXPECT_EQ(s.h.prefs().GetInt("ChaUnlockCount"), 0) << c.why;
    EXPECT_EQ(s.h.prefs().GetString("ChaUnlock"), c.owned) << c.why;
    EXPECT_TRUE(s.ShopEvents().empty()) << c.why;
    EXPECT_FALSE(s.store().isLocked) << c.why;
  }
}

TEST(Store, SwipingTheStripTurnsThePageAndBuysOnTheSecondPage) {
  Shopper s(250, "1,2,3,4,5,6");
  s.Open();
  EXPECT_FALSE(s.store().btnUnlock->interactable) << "page 1 is all owned";
  auto& strip = *s.store().dragItem;
  // The drags start on cell 4, whose skin 5 is owned. Were the drag taken for a tap, skin 5 would
  // be worn, which the PlayerID check below would notice.
  auto from = engine::ScreenCenterOf(s.h.engine(), CellPath(4));
  ASSERT_TRUE(from);

  // A short drag springs back.
  engine::testing::Drag(s.h.engine(), *from, *from - engine::Vec2(30, 0), 3);
  // The page is decided when the drag ends, but the strip slides to its place over time, so its
  // position is read only after the slide.
  s.h.Advance(0.5);
  EXPECT_EQ(s.store().pageIndex, 0);
  EXPECT_NEAR(strip.anchoredPosition.x, 0, 0.5f);
  EXPECT_EQ(s.prefs().PlayerID(), 1) << "a drag over a cell is no tap on it";

  // A longer one turns the page; the arrows, dots and purchase button follow.
  engine::testing::Drag(s.h.engine(), *from, *from - engine::Vec2(200, 0), 8);
  s.h.Advance(0.5);
  EXPECT_EQ(s.store().pageIndex, 1);
  EXPECT_NEAR(strip.anchoredPosition.x, -720, 0.5f);
  EXPECT_EQ(s.store().leftBtn->sprite.name(), "shop_arrow_on");
  EXPECT_EQ(s.store().rightBtn->sprite.name(), "shop_arrow_off");
  EXPECT_EQ(s.store().pageIndexImage1->sprite.name(), "dot");
  EXPECT_EQ(s.store().pageIndexImage0->sprite.name(), "dot_empty");
  EXPECT_TRUE(s.store().btnUnlock->interactable) << "page 2 has locked skins";

  ASSERT_TRUE(s.h.Press(kStore + "/Classic/BtnUnlock"));
  ASSERT_TRUE(s.h.RunUntil([&] { return !s.store().isLocked; }, 3));
  // The second page holds skins 7 to 12 and the first has nothing left to sell, so an id of 7 or
  // more shows that the draw follows the page index.
  EXPECT_GE(s.prefs().PlayerID(), 7) << "bought from the page shown";
  EXPECT_EQ(s.prefs().CoinNum(), 0);

  // The left arrow slides back; the right one is dead on page 1.
  ASSERT_TRUE(s.h.Press(kStore + "/Classic/BtnLeft"));
  s.h.Advance(0.5);
  EXPECT_EQ(s.store().pageIndex, 0);
  EXPECT_NEAR(strip.anchoredPosition.x, 0, 0.5f);
  // There is no page before index 0, so a further step to the left has to leave the index as it
  // is.
  s.store().ClickLeftBtn();
  EXPECT_EQ(s.store().pageIndex, 0);
}

TEST(Store, TheStripStopsAtItsDragLimits) {
  Shopper s(0);
  s.Open();
  s.store().OnDragItem({400, 0});
  EXPECT_FLOAT_EQ(s.store().dragItem->anchoredPosition.x, UIStore::kDragMax);
  s.store().OnDragItem({-5000, 0});
  EXPECT_FLOAT_EQ(s.store().dragItem->anchoredPosition.x, UIStore::kDragMin);
  // Ending at kDragMin is far past the turning point of page 0, so the strip settles on page 1.
  s.store().OnEndDragItem();
  s.h.Advance(0.5);
  EXPECT_EQ(s.store().pageIndex, 1);
}

TEST(Store, WearingASkinIsToldOnceWhenTheStoreCloses) {
  Shopper s(0, "1,3,14");
  std::vector<int> told;
  // Listens from before the store opens, so a notice sent too early, while the store is still
  // open, would be caught as well.
  Global::Instance()->AddChangePlayerSkin([&](int id) { told.push_back(id); });
  s.Open();
  ASSERT_TRUE(s.h.Press(CellPath(2)));
  EXPECT_EQ(s.prefs().PlayerID(), 3);
  EXPECT_EQ(s.h.prefs().GetInt("PlayerID"), 3);
  EXPECT_EQ(s.Frame(s.cell(2)), StoreGrid::kFrameEquipped);
  EXPECT_EQ(s.Frame(s.cell(0)), StoreGrid::kFrameOwned);
  ASSERT_TRUE(s.h.Press(CellPath(1)));
  EXPECT_EQ(s.prefs().PlayerID(), 3) << "a locked skin cannot be worn";
  EXPECT_TRUE(told.empty()) << "nothing is told while the store is open";

  ASSERT_TRUE(s.h.Press(kStore + "/BtnBack"));
  EXPECT_FALSE(s.store().isOpen());
  // Compares the whole list, so a second notice for the same change would fail too.
  EXPECT_EQ(told, std::vector<int>{3});

  // Wearing another and going back to the entry skin tells nothing.
  told.clear();
  s.Open();
  ASSERT_TRUE(s.h.Press(kStore + "/Tabs/BtnProgression"));
  ASSERT_TRUE(s.h.WaitUntilShown(kStore + "/Progression"));
  EXPECT_FALSE(s.h.Find(kStore + "/Classic"));
  // Progression cells do not follow the id = cell + 1 rule of the classic strip: cell 1 here holds
  // skin 14.
  auto& special = *s.store().progressionGrids[1];
  EXPECT_EQ(special.ID(), 14);
  ASSERT_TRUE(s.h.Press(kStore + "/Progression/Cells/Cell1"));
  EXPECT_EQ(s.prefs().PlayerID(), 14);
  EXPECT_EQ(s.Frame(special), StoreGrid::kFrameEquipped);
  EXPECT_EQ(s.Frame(*s.store().progressionGrids[0]), StoreGrid::kFrameLocked);
  ASSERT_TRUE(s.h.Press(kStore + "/Tabs/BtnClassic"));
  ASSERT_TRUE(s.h.WaitUntilShown(CellPath(2)));
  // Skin 3 was worn when the store opened this second time. Going from 3 to 14 and back to 3
  // leaves no difference between entry and exit, which is what decides about the notice.
  ASSERT_TRUE(s.h.Press(CellPath(2)));
  EXPECT_EQ(s.prefs().PlayerID(), 3);
  s.Back();
  EXPECT_FALSE(s.store().isOpen()) << "the back key closes the store";
  EXPECT_TRUE(told.empty());
}

TEST(Store, TheVideoPaysCoinsThatFlyAndCountThenUnlocksTheScreen) {
  Shopper s(100);
  s.host().Answer("internalIsVideoAdsReady", true);
  // Stands in for the phone: a request to show the video is answered later with the closed
  // callback, which is what leads to the payment.
  s.host().PostAfter("internalShowVideoAds", "VideoAdsClosedCallBack", "video");
  s.Open();
  s.h.Advance(1.1);
  for (auto* g : s.store().btnAdAdd->GetComponentsInChildren<engine::Graphic>()) EXPECT_EQ(g->color, engine::Color::White());
  EXPECT_FALSE(s.store().btnUnlock->interactable);
  ASSERT_TRUE(s.h.Press(kStore + "/BtnAdAdd"));
  // Waits on the balance and not on the label, since the 250 coins are added to 100 before any
  // coin lands. This stops the test in the stretch where the two still differ.
  ASSERT_TRUE(s.h.RunUntil([&] { return s.prefs().CoinNum() == 350; }, 2));
  EXPECT_TRUE(s.store().isLocked) << "locked while the coins fly";
  EXPECT_EQ(s.Label(kStore + "/CoinPill/Coins"), "100") << "the label waits for the coins";
  for (const char* step : {"Video_Click", "Ads_VideoPlay", "Ads_VideoPlaySuccess"})
    EXPECT_TRUE(s.Logged({"Ads", step, "Ads_Shop"})) << step;
  ASSERT_TRUE(s.h.RunUntil([&] { return s.Label(kStore + "/CoinPill/Coins") == "350"; }, 4));
  EXPECT_TRUE(s.store().btnUnlock->interactable) << "350 coins pay 250";
  // The label reaching 350 does not end the lock; that follows a little later, within the next 0.6
  // s.
  EXPECT_TRUE(s.store().isLocked);
  s.h.Advance(0.6);
  EXPECT_FALSE(s.store().isLocked);
  EXPECT_EQ(s.h.prefs().GetInt("CoinNum"), 350);
}

TEST(Store, WithoutAVideoTheButtonIsGreyAndAPressOnlyLogsTheClick) {
  Shopper s(100);
  s.host().Answer("internalIsVideoAdsReady", false);
  s.Open();
  s.h.Advance(1.1);
  for (auto* g : s.store().btnAdAdd->GetComponentsInChildren<engine::Graphic>())
    EXPECT_EQ(g->color, engine::Color(0.5f, 0.5f, 0.5f, 1));
  // Drops the calls made while the store opened, so the checks below see only what the press
  // sends.
  s.host().ClearCalls();
  ASSERT_TRUE(s.h.Press(kStore + "/BtnAdAdd"));
  s.h.Advance(2);
  EXPECT_EQ(s.prefs().CoinNum(), 100);
  EXPECT_FALSE(s.store().isLocked);
  EXPECT_EQ(s.host().CountOf("internalShowVideoAds"), 0);
  EXPECT_TRUE(s.Logged({"Ads", "Video_Click", "Ads_Shop"}));
  EXPECT_FALSE(s.Logged({"Ads", "Ads_VideoPlay", "Ads_Shop"}));
}

TEST(Store, TheBackKeyDuringTheHighlightRunLeavesAConsistentStore) {
  Shopper s(600, "1,2");
  std::vector<int> told;
  Global::Instance()->AddChangePlayerSkin([&](int id) { told.push_back(id); });
  s.Open();
  ASSERT_TRUE(s.h.Press(kStore + "/Classic/BtnUnlock"));
  // Half a second is well inside the 2 s run, so the store is interrupted with highlights still to
  // come.
  s.h.Advance(0.5);
  ASSERT_TRUE(s.store().isLocked);
  int won = s.prefs().PlayerID();
  ASSERT_NE(won, 1) << "owned and worn before the run";
  s.store().OnBtnBackClick();
  EXPECT_TRUE(s.store().isOpen()) << "the close button waits for the run";

  s.Back();
  EXPECT_FALSE(s.store().isOpen()) << "the back key does not";
  EXPECT_FALSE(s.store().isLocked);
  EXPECT_EQ(told, std::vector<int>{won}) << "the won skin is told like any change";
  EXPECT_EQ(s.Label("Canvas/Main/CoinPill/Coins"), "350") << "the main screen shows the new balance";
  // Longer than the 1.5 s the run had left, so a timer that outlived the closing would fire here
  // and its effect would show after reopening.
  s.h.Advance(3);

  s.Open();
  EXPECT_FALSE(s.store().isLocked);
  for (int i = 0; i < 12; ++i) {
    StoreGrid& grid = s.cell(i);
    int id = i + 1;
    const char* frame = id == won ? StoreGrid::kFrameEquipped : id <= 2 ? StoreGrid::kFrameOwned : StoreGrid::kFrameLocked;
    EXPECT_EQ(s.Frame(grid), frame) << "cell " << i;
    // A run cut short must not leave a cell at another size, so the scale is checked along with
    // the frame.
    EXPECT_FLOAT_EQ(grid.transform().localScale().x, 1) << "cell " << i;
  }
  EXPECT_EQ(s.Label(kStore + "/Classic/BtnUnlock/Price"), "500");
  ASSERT_TRUE(s.h.Press(kStore + "/Tabs/BtnProgression")) << "input works again";
  EXPECT_FALSE(s.store().isClassic);
}

TEST(Store, DraggingThePreviewTurnsThePlayerAndClosingTurnsItBack) {
  Shopper s(0);
  s.Open();
  UI3d* preview = UI3d::Instance();
  ASSERT_TRUE(preview && preview->playerRoot);
  engine::Transform& root = preview->playerRoot->transform();
  engine::Quat before = root.localRotation();
  auto from = engine::ScreenCenterOf(s.h.engine(), kStore + "/Preview/Player");
  ASSERT_TRUE(from);
  engine::testing::Drag(s.h.engine(), *from, *from + engine::Vec2(120, 0), 6);
  s.h.Step();
  // The turn relative to the starting rotation, so the result does not depend on how the player
  // stood before the drag.
  engine::Quat turn = glm::inverse(before) * root.localRotation();
  // The angle comes without a direction; the sign is taken from the axis, which points down for a
  // negative turn. With an XScale of 1, dragging 120 pixels to the right gives -120 degrees.
  float yaw = glm::degrees(glm::angle(turn)) * (glm::axis(turn).y < 0 ? -1.0f : 1.0f);
  EXPECT_NEAR(yaw, -120 * Phone::XScale, 1) << "dragging right turns the negative way, a degree a pixel";
  s.store().OnBtnBackClick();
  engine::Quat after = root.localRotation();
  // A quaternion and its negative are the same rotation, so the absolute value of the dot product
  // is compared with 1.
  EXPECT_NEAR(std::abs(glm::dot(after, before)), 1, 1e-5);
}

TEST(Store, TheBackKeyDuringTheCoinFlightKeepsTheCoinsAndTheNextOpeningIsUnlocked) {
  Shopper s(100);
  s.host().Answer("internalIsVideoAdsReady", true);
  s.host().PostAfter("internalShowVideoAds", "VideoAdsClosedCallBack", "video");
  s.Open();
  ASSERT_TRUE(s.h.Press(kStore + "/BtnAdAdd"));
  // The lock shows that the coins have started to fly, so the back key arrives in the middle of
  // the flight.
  ASSERT_TRUE(s.h.RunUntil([&] { return s.store().isLocked; }, 2));
  s.Back();
  EXPECT_FALSE(s.store().isOpen());
  EXPECT_EQ(s.h.prefs().GetInt("CoinNum"), 350) << "the reward was paid before the coins flew";
  s.Open();  // again before the old flight has landed
  EXPECT_FALSE(s.store().isLocked);
  EXPECT_EQ(s.Label(kStore + "/CoinPill/Coins"), "350");
  ASSERT_TRUE(s.h.Press(kStore + "/Classic/BtnUnlock"));
  ASSERT_TRUE(s.store().isLocked) << "a purchase run";
  double start = s.h.time();
  bool heldThrough = true;
  // Stops just short of the 2 s run, so the store has to be locked in every frame of the loop. An
  // unlock by the earlier flight would show up in heldThrough even if the store were locked again
  // later.
  while (s.h.time() - start < 1.9) {
    s.h.Step();
    heldThrough = heldThrough && s.store().isLocked;
  }
  EXPECT_TRUE(heldThrough) << "the old flight's landing does not unlock the run of the new opening";
  // The 350 coins less the first price of 250. The earlier flight must not write its own count
  // over this balance either.
  EXPECT_EQ(s.Label(kStore + "/CoinPill/Coins"), "100");
  ASSERT_TRUE(s.h.RunUntil([&] { return !s.store().isLocked; }, 2));
}
