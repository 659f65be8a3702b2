/*
 * Keeps the store screen in step with the stored player state: a purchase, a skin tap or a video
 * reward changes PrefsManager first, and the cells, balance, price and preview are then redrawn
 * from it. A purchase settles at once and only its reveal takes time, as a chain of timed
 * highlight steps that ends in UnlockItem. isLocked is raised for that run and for the coin flight
 * after a video, and the button handlers refuse to act while it is set. session_ tells a landing
 * coin flight whether its opening is still the current one.
 */
#include "game/rewards/ui_store.h"

#include <algorithm>

#include "engine/content/registry.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/tweens.h"
#include "engine/ui/ui_fields.h"
#include "game/flow/global.h"
#include "game/services/prefs_manager.h"
#include "game/base/tween_extension.h"
#include "game/screens/coin_anim.h"
#include "game/rewards/dragger.h"
#include "game/rewards/store_grid.h"
#include "game/rewards/ui3d.h"
#include "game/screens/listeners.h"
#include "game/screens/ui_final.h"
#include "game/screens/ui_main.h"
#include "game/screens/ui_manager.h"
#include "game/services/audio_manager.h"
#include "game/services/flurry.h"
#include "game/services/phone.h"
#include "game/services/platform.h"

// Back key during a purchase run or a coin flight. The key closes the store through Back() even
// while input is locked. The store then recovers this way:
// - Everything lasting happened before the run started: the coins were taken, the purchase was
//   counted and the won skin is owned and worn. Closing announces that skin like any other
//   change (it differs from the skin worn on entry), so the game re-dresses the player.
// - Closing stops the run (the screen's timers die with it), kills the strip's slide and the
//   cells' shakes, puts the cells back at scale 1 and clears isLocked at once.
// - A coin flight that is still in the air lands without touching the store: its callback
//   belongs to the closed opening (session_) and does nothing; the video's coins were already
//   added, so the next opening shows them.
// - Every opening clears isLocked again and redraws every cell, the balance and the price from
//   the stored state, so no half-lit highlight or stale counter survives.

namespace lockup {

namespace {
const char* const kTabOn = "shop_bookmark1";
const char* const kTabOff = "shop_bookmark2";
const char* const kAdPlacement = "Ads_Shop";

// Both the label on the video button and the payout read this, so the amount shown is the amount
// added. 250 applies while there is no reward configuration.
int RewardMoney() {
  Global* g = Global::Instance();
  return g && g->rewardConfig ? g->rewardConfig->StoreADRewardMoney : 250;
}
}  // namespace

// The purchase count is read afresh on each call, so the result moves on as soon as AddUnlockCount
// has run. Without a loaded configuration the defaults of RewardConfig set the price.
int UIStore::Price() const {
  PrefsManager* prefs = PrefsManager::Instance();
  Global* g = Global::Instance();
  int count = prefs ? prefs->ChaUnlockCount() : 0;
  if (g && g->rewardConfig) return g->rewardConfig->StorePrice(count);
  return RewardConfig{}.StorePrice(count);
}

std::vector<int> UIStore::Candidates() const {
  std::vector<int> out;
  PrefsManager* prefs = PrefsManager::Instance();
  if (!prefs) return out;
  int cells = int(classicGrids.size());
  // Cells beyond the end of the skin list are hidden, so the page is cut short there. With 12
  // cells and 9 skins, page 1 covers indexes 6 to 8 instead of 6 to 11.
  if (Global* g = Global::Instance()) cells = std::min(cells, int(g->classicIDList.size()));
  for (int i = pageIndex * GridCountInPage; i < std::min(pageIndex * GridCountInPage + GridCountInPage, cells); ++i)
    if (StoreGrid* grid = classicGrids[size_t(i)].get(); grid && !prefs->IsChaUnlock(grid->ID())) out.push_back(i);
  return out;
}

int UIStore::PageAfterDrag(int page, float x) {
  // The thresholds lie 45 units from each page's resting place, so a short pull is enough to turn
  // the page. From page 0, a release at -60 is below -45 and selects page 1; from page 1, a
  // release at -700 is not above -675 and stays there.
  if (page == 1 && x > kLeavePage1) return 0;
  if (page == 0 && x < kLeavePage0) return 1;
  return page;
}

int UIStore::NextHighlight(const std::vector<int>& candidates, int lit, engine::Random& random) {
  // With two or more candidates the highlight is sure to move to another cell. A lone candidate
  // that is already lit stays lit, and an empty list returns lit unchanged, which can be -1, so
  // the caller must pass a filled list before using the result as an index.
  std::vector<int> others;
  for (int c : candidates)
    if (c != lit) others.push_back(c);
  if (others.empty()) return lit;
  return others[size_t(random.Range(0, int(others.size())))];
}

// Opening.

void UIStore::Init() {
  UIBase::Init();
  ++session_;
  isLocked = false;
  ResetCells();
  PrefsManager* prefs = PrefsManager::Instance();
  isClassic = true;
  ShowCoins();
  RefreshTabs();
  InitClassic();
  if (unlockNum) unlockNum->SetText(std::to_string(Price()));

  UI3d* preview = UI3d::Instance();
  if (preview) {
    if (playerRawImage) playerRawImage->SetTexture(preview->GetRenderTexture());
    if (prefs) preview->ChangeSkin(prefs->PlayerID(), false);
  }
  if (adNum) adNum->SetText("+" + std::to_string(RewardMoney()));

  // Close compares the worn skin with this one to decide whether the game must be told.
  enterSkinID = prefs ? prefs->PlayerID() : 0;
  if (playerRawImage)
    if (auto* listener = playerRawImage->object().GetComponent<EventListener>())
      listener->onDrag = [this](EventListener& l, engine::PointerEventData& e) { OnDragCha(l, e); };
  if (preview && preview->playerRoot) playerOriQua = preview->playerRoot->transform().localRotation();
  checkTime = -1;  // the video button shows its true tint at once
  CheckBtn();
}

void UIStore::ShowCoins() {
  PrefsManager* prefs = PrefsManager::Instance();
  curCoin = prefs ? prefs->CoinNum() : 0;
  if (coinNum) {
    // A count-up still running from a video reward would keep writing its own numbers over the
    // text set next.
    engine::Tweens::Kill(coinNum.get());
    coinNum->SetText(std::to_string(curCoin));
  }
}

void UIStore::ResetCells() {
  for (auto* grids : {&classicGrids, &progressionGrids})
    for (auto& grid : *grids)
      if (grid) {
        // A shake stopped midway leaves the cell at an in-between scale. The tween has to be
        // stopped first, or it would overwrite the scale of 1.
        engine::Tweens::Kill(&grid->transform());
        grid->transform().SetLocalScale(engine::Vec3(1));
      }
}

void UIStore::RefreshTabs() {
  if (classic) classic->SetActive(isClassic);
  if (progression) progression->SetActive(!isClassic);
  UIManager* ui = UIManager::Instance();
  if (!ui) return;
  if (btnClassic) btnClassic->sprite = ui->GetAtlasSprite(isClassic ? kTabOn : kTabOff);
  if (btnProgression) btnProgression->sprite = ui->GetAtlasSprite(isClassic ? kTabOff : kTabOn);
}

// Serves as the redraw after a purchase or a change of skin as well as the first fill, so it must
// stay harmless to call again and leaves the page and the strip's position alone.
void UIStore::InitClassicCells() {
  Global* g = Global::Instance();
  if (!g) return;
  if (g->classicIDList.size() < classicGrids.size())
    engine::log::Error("UIStore: ", classicGrids.size(), " classic cells but only ", g->classicIDList.size(),
                       " classic skins in Data/Skin; the cells without a skin are hidden");
  for (size_t i = 0; i < classicGrids.size(); ++i) {
    StoreGrid* grid = classicGrids[i].get();
    if (!grid) continue;
    bool has = i < g->classicIDList.size();
    grid->object().SetActive(has);
    if (!has) continue;
    grid->Init(g->classicIDList[i]);
    grid->onClick = [this](StoreGrid& cell) { OnClickClassic(cell); };
  }
}

void UIStore::InitClassic() {
  if (classic) classic->SetActive(true);
  if (progression) progression->SetActive(false);
  InitClassicCells();
  if (dragger) {
    dragger->onDrag = [this](engine::Vec2 delta) { OnDragItem(delta); };
    dragger->onEndDrag = [this] { OnEndDragItem(); };
  }
  pageIndex = 0;
  if (dragItem) {
    // A slide still running would pull the strip away from page 0 again.
    engine::Tweens::Kill(dragItem.get());
    dragItem->SetAnchoredPosition({0, 0});
  }
  UpdatePageState();
}

void UIStore::InitProgression() {
  if (classic) classic->SetActive(false);
  if (progression) progression->SetActive(true);
  Global* g = Global::Instance();
  if (!g) return;
  if (size_t(g->reward_ProgressList.size) < progressionGrids.size())
    engine::log::Error("UIStore: ", progressionGrids.size(), " progression cells but only ",
                       g->reward_ProgressList.size, " rows in Data/Reward/Reward_Progress; the rest are hidden");
  for (size_t i = 0; i < progressionGrids.size(); ++i) {
    StoreGrid* grid = progressionGrids[i].get();
    if (!grid) continue;
    bool has = i < size_t(g->reward_ProgressList.size);
    grid->object().SetActive(has);
    if (!has) continue;
    grid->Init(g->reward_ProgressList[int(i)].reward);
    grid->onClick = [this](StoreGrid& cell) { OnClickProgression(cell); };
  }
}

// Tabs and equipping.

void UIStore::OnBtnClassicClick() {
  if (isLocked || isClassic) return;
  // The flag flips before RefreshTabs, which picks the panel and the bookmark sprites from it.
  isClassic = true;
  RefreshTabs();
  InitClassic();
}

void UIStore::OnBtnProgressionClick() {
  if (isLocked || !isClassic) return;
  isClassic = false;
  RefreshTabs();
  InitProgression();
}

void UIStore::OnClickClassic(StoreGrid& grid) {
  PrefsManager* prefs = PrefsManager::Instance();
  if (isLocked || !prefs || grid.ID() == prefs->PlayerID() || !prefs->IsChaUnlock(grid.ID())) return;
  prefs->UseCha(grid.ID());
  InitClassicCells();
  UpdatePageState();
  if (UI3d* preview = UI3d::Instance()) preview->ChangeSkin(prefs->PlayerID(), false);
}

void UIStore::OnClickProgression(StoreGrid& grid) {
  PrefsManager* prefs = PrefsManager::Instance();
  if (isLocked || !prefs || grid.ID() == prefs->PlayerID() || !prefs->IsChaUnlock(grid.ID())) return;
  prefs->UseCha(grid.ID());
  InitProgression();
  if (UI3d* preview = UI3d::Instance()) preview->ChangeSkin(prefs->PlayerID(), false);
}

// The strip.

void UIStore::OnDragItem(engine::Vec2 delta) {
  if (isLocked || !isClassic || !dragItem) return;
  // The limits allow 280 units of overshoot past either page: 0 + 280 on the right and -720 - 280
  // = -1000 on the left. At x = 250 a scaled delta of 50 would give 300 and is held at 280.
  float x = std::clamp(dragItem->anchoredPosition.x + delta.x * Phone::XScale, kDragMin, kDragMax);
  dragItem->SetAnchoredPosition({x, dragItem->anchoredPosition.y});
}

void UIStore::OnEndDragItem() {
  if (!dragItem) return;
  pageIndex = PageAfterDrag(pageIndex, dragItem->anchoredPosition.x);
  // The slide runs even when the page stays the same, because the strip must return from wherever
  // the finger left it.
  SlideTo(pageIndex);
}

void UIStore::SlideTo(int page) {
  if (!dragItem) return;
  engine::Tweens::Kill(dragItem.get());
  // pageIndex already names the new page while the strip moves, so Candidates draws from that page
  // at once; the arrows, page marks and buy button follow when the slide completes. Killing an
  // earlier slide first keeps two tweens from pulling the strip to different places.
  engine::UiTweens::AnchorPos(*dragItem, {kPageX[page], dragItem->anchoredPosition.y}, kSlideTime)
      .Bind(dragItem->object(), engine::LinkBehaviour::KillOnDisable)
      .OnComplete([this] { UpdatePageState(); });
}

void UIStore::ClickLeftBtn() {
  if (isLocked || pageIndex != 1) return;
  pageIndex = 0;
  SlideTo(0);
}

void UIStore::ClickRightBtn() {
  if (isLocked || pageIndex != 0) return;
  pageIndex = 1;
  SlideTo(1);
}

void UIStore::UpdatePageState() {
  bool second = pageIndex == 1;
  if (leftBtn) leftBtn->sprite = second ? arrowEnableSprite : arrowDisableSprite;
  if (rightBtn) rightBtn->sprite = second ? arrowDisableSprite : arrowEnableSprite;
  if (pageIndexImage0) pageIndexImage0->sprite = second ? pageIndexDisableSprite : pageIndexEnableSprite;
  if (pageIndexImage1) pageIndexImage1->sprite = second ? pageIndexEnableSprite : pageIndexDisableSprite;
  UpdateUnlockRandomBtn();
}

void UIStore::UpdateUnlockRandomBtn() {
  PrefsManager* prefs = PrefsManager::Instance();
  // Enough coins are not sufficient: a page whose skins are all owned also disables the button.
  // Call this after anything that changes the coins, the purchase count, the owned skins or the
  // page, since nothing polls for it.
  bool can = prefs && prefs->CoinNum() >= Price() && !Candidates().empty();
  if (btnUnlock) btnUnlock->interactable = can;
  if (!buttonBlink) return;
  if (can) buttonBlink->StartBlink();
  else buttonBlink->StopBlink_Scale();
}

// The random purchase.

void UIStore::OnBtnUnlockClick() {
  PrefsManager* prefs = PrefsManager::Instance();
  if (isLocked || !isClassic || !prefs) return;
  std::vector<int> candidates = Candidates();
  if (candidates.empty()) return;
  int pick = 0, unlockIndex = 0, id = 0;
  {
    auto purchase = prefs->Group();  // the coins, the count and the skin are one commit
    // Price is taken before AddUnlockCount moves it on, so the player pays the amount that was
    // displayed. When the payment is refused, the method leaves before anything is counted or
    // unlocked.
    if (!prefs->AddCoinNum(-Price())) return;
    // The upper bound is excluded, so three candidates give 0, 1 or 2. The pick is a position in
    // the list and not a cell index: with candidates {1, 4, 5}, a pick of 1 unlocks cell 4.
    pick = candidates.size() == 1 ? 0 : engine().random().Range(0, int(candidates.size()));
    unlockIndex = candidates[size_t(pick)];
    id = classicGrids[size_t(unlockIndex)]->ID();
    prefs->AddUnlockCount();
    prefs->UnlockCha(id);
  }
  Flurry::LogEvent("Character", "Shop", id);
  // A single candidate leaves nothing to run through, so it is revealed at once. UnlockCoroutine
  // returns after its first highlight, so the button, balance and price below are updated while
  // the run is still going.
  if (candidates.size() == 1) UnlockItem(unlockIndex);
  else UnlockCoroutine(unlockIndex, std::move(candidates));
  UpdateUnlockRandomBtn();
  ShowCoins();
  if (unlockNum) unlockNum->SetText(std::to_string(Price()));
}

void UIStore::UnlockItem(int index) {
  Platform::Vibrate(30, 10);
  AudioManager::PlayAudio("random", 1);
  InitClassicCells();
  if (index >= 0 && size_t(index) < classicGrids.size())
    if (StoreGrid* won = classicGrids[size_t(index)].get()) {
      // The shake must start from scale 1, so one left over from an earlier purchase is stopped
      // and undone first.
      engine::Tweens::Kill(&won->transform());
      won->transform().SetLocalScale(engine::Vec3(1));
      engine::Tweens::ShakeScale(won->transform(), 0.3f, 0.5f, 10, 90, true);
    }
  PrefsManager* prefs = PrefsManager::Instance();
  if (UI3d* preview = UI3d::Instance(); preview && prefs) preview->ChangeSkin(prefs->PlayerID(), false);
}

void UIStore::UnlockCoroutine(int unlockIndex, std::vector<int> candidates) {
  isLocked = true;
  HighlightStep(unlockIndex, std::move(candidates), 0, -1);
}

// Lights one cell per call and schedules the next call through Invoke, with the whole state of the
// run carried in the lambda. count is the number of highlights already shown and lit is the cell
// now lit, or -1 before the first. The winner was settled before the run and the highlights are
// drawn independently of it, so the last cell lit need not be the one revealed.
void UIStore::HighlightStep(int unlockIndex, std::vector<int> candidates, int count, int lit) {
  if (count >= kHighlights) {
    // The lock is released before the reveal, so the player can act again while the won cell is
    // still shaking.
    isLocked = false;
    UnlockItem(unlockIndex);
    return;
  }
  Platform::Vibrate(30, 10);
  AudioManager::PlayAudio("random", 1);
  ++count;
  if (lit >= 0)
    if (StoreGrid* cell = classicGrids[size_t(lit)].get()) cell->ResetItem();
  lit = NextHighlight(candidates, lit, engine().random());
  if (StoreGrid* cell = classicGrids[size_t(lit)].get()) cell->LightItem();
  // The integer division in HighlightWait gives 0.1 s after highlights 1 to 14 and 0.3 s after 15
  // and 16. The run therefore slows at its end and takes about 1.4 + 0.6 = 2 s in all.
  Invoke([this, unlockIndex, candidates = std::move(candidates), count,
          lit]() mutable { HighlightStep(unlockIndex, std::move(candidates), count, lit); },
         HighlightWait(count));
}

// Coins for a video.

void UIStore::OnBtnAdAddClick() {
  if (isLocked) return;
  Global::RequestRewardedVideo(kAdPlacement, [this] { OnVideoReward(); });
}

void UIStore::OnVideoReward() {
  if (PrefsManager* prefs = PrefsManager::Instance()) prefs->AddCoinNum(RewardMoney());
  isLocked = true;
  engine::Ref<UIStore> self(this);
  int session = session_;
  auto landed = [self, session] {
    UIStore* store = self.get();
    if (!store || store->session_ != session || !store->isOpen()) return;
    PrefsManager* prefs = PrefsManager::Instance();
    int total = prefs ? prefs->CoinNum() : store->curCoin;
    // curCoin still holds the balance from before the reward, which gives the counter its starting
    // point: with 300 coins and a reward of 250 it counts from 300 to 550.
    if (store->coinNum) TweenExtension::DoNumber(*store->coinNum, store->curCoin, total, 0.4f);
    store->curCoin = total;
    store->UpdateUnlockRandomBtn();
    // The lock outlasts the 0.4 s count-up slightly, so a purchase cannot change the balance while
    // the number is still rolling.
    store->Invoke([store] { store->isLocked = false; }, 0.5f);
  };
  UIManager* ui = UIManager::Instance();
  // Without the animation or one of its end points the landing step runs directly; it is what
  // schedules the release of the lock set above.
  if (ui && ui->coinAnim && startIcon && endIcon) ui->ShowCoinAnim(startIcon->transform(), endIcon->transform(), landed);
  else landed();
}

void UIStore::Update() { CheckBtn(); }

void UIStore::CheckBtn() {
  double now = engine().clock().time();
  // Update calls this every frame, but the ad state is polled at most about once a second. The
  // button's graphics are collected on the first pass and reused from imgs.
  if (!(now - checkTime > 1)) return;
  checkTime = now;
  if (imgs.empty() && btnAdAdd)
    for (engine::Graphic* g : btnAdAdd->GetComponentsInChildren<engine::Graphic>(true)) imgs.emplace_back(g);
  const engine::Color tint = VideoButtonTint(Platform::IsVideoAdsReady());
  for (auto& g : imgs)
    if (g) g->color = tint;
}

// The preview.

void UIStore::OnDragCha(EventListener&, engine::PointerEventData& e) {
  UI3d* preview = UI3d::Instance();
  if (!preview || !preview->playerRoot) return;
  preview->playerRoot->transform().Rotate({0, -(e.delta.x * Phone::XScale), 0}, engine::Space::Self);
}

// Closing.

void UIStore::OnBtnBackClick() {
  if (isLocked) return;
  Close();
}

void UIStore::Close() {
  UIBase::Close();
  ++session_;
  isLocked = false;
  ResetCells();
  PrefsManager* prefs = PrefsManager::Instance();
  if (prefs && enterSkinID != prefs->PlayerID())
    if (Global* g = Global::Instance()) g->OnChangePlayerSkin(prefs->PlayerID());
  // Adopting the worn skin here keeps a second Close from announcing the same change again.
  enterSkinID = prefs ? prefs->PlayerID() : enterSkinID;
  if (UI3d* preview = UI3d::Instance(); preview && preview->playerRoot)
    preview->playerRoot->transform().SetLocalRotation(playerOriQua);
  UIManager* ui = UIManager::Instance();
  if (!ui) return;
  // These screens may be showing a balance from before the store's purchases and rewards, so both
  // are refreshed.
  if (auto* main = dynamic_cast<UIMain*>(ui->uiMain.get())) {
    main->UpdateCoin();
    main->InitTipPoint();
  }
  if (UIFinal* final = ui->uiFinal.get()) {
    final->UpdateCoin();
    final->InitTipPoint();
  }
}

void UIStore::Register(engine::TypeRegistry& registry) {
  // The strings are the names the registry knows the members by, so renaming a member in C++ does
  // not rename its entry.
  registry.Register<UIStore>()
      .Inherits<UIBase>(registry)
      .Field("classic", &UIStore::classic)
      .Field("progression", &UIStore::progression)
      .Field("coinNum", &UIStore::coinNum)
      .Field("btnClassic", &UIStore::btnClassic)
      .Field("btnProgression", &UIStore::btnProgression)
      .Field("classicGrids", &UIStore::classicGrids)
      .Field("progressionGrids", &UIStore::progressionGrids)
      .Field("unlockNum", &UIStore::unlockNum)
      .Field("startIcon", &UIStore::startIcon)
      .Field("endIcon", &UIStore::endIcon)
      .Field("playerRawImage", &UIStore::playerRawImage)
      .Field("adNum", &UIStore::adNum)
      .Field("btnUnlock", &UIStore::btnUnlock)
      .Field("btnAdAdd", &UIStore::btnAdAdd)
      .Field("buttonBlink", &UIStore::buttonBlink)
      .Field("leftBtn", &UIStore::leftBtn)
      .Field("rightBtn", &UIStore::rightBtn)
      .Field("arrowEnableSprite", &UIStore::arrowEnableSprite)
      .Field("arrowDisableSprite", &UIStore::arrowDisableSprite)
      .Field("pageIndexImage0", &UIStore::pageIndexImage0)
      .Field("pageIndexImage1", &UIStore::pageIndexImage1)
      .Field("pageIndexEnableSprite", &UIStore::pageIndexEnableSprite)
      .Field("pageIndexDisableSprite", &UIStore::pageIndexDisableSprite)
      .Field("dragger", &UIStore::dragger)
      .Field("dragItem", &UIStore::dragItem)
      .Method("OnBtnBackClick", &UIStore::OnBtnBackClick)
      .Method("OnBtnClassicClick", &UIStore::OnBtnClassicClick)
      .Method("OnBtnProgressionClick", &UIStore::OnBtnProgressionClick)
      .Method("OnBtnUnlockClick", &UIStore::OnBtnUnlockClick)
      .Method("OnBtnAdAddClick", &UIStore::OnBtnAdAddClick)
      .Method("ClickLeftBtn", &UIStore::ClickLeftBtn)
      .Method("ClickRightBtn", &UIStore::ClickRightBtn);
}

}  // namespace lockup
