/*
 * Runs a screen of chests that keys open for coins or for one best prize, a skin or money. Init
 * resets the round, SetUpBest settles the best prize beforehand and StartTween plays the entrance;
 * an accepted ClickGrid then spends a key, draws through Draw, stores the prize and schedules what
 * is seen. When keyCount reaches 0, OutOfKeys offers a video for more keys (AddKey) or a way out
 * through Leave. isLocked holds off clicks during animations. Grids, chests and recorded home
 * positions share one index, so those lists must stay aligned.
 */
#include "game/rewards/ui_best_reward.h"

#include "engine/content/registry.h"
#include "engine/core/random.h"
#include "engine/ui/rect_transform.h"
#include "game/flow/global.h"
#include "game/services/prefs_manager.h"
#include "game/base/res_center.h"
#include "game/base/tween_extension.h"
#include "game/rewards/best_grid.h"
#include "game/screens/coin_anim.h"
#include "game/rewards/little_chest.h"
#include "game/rewards/ui3d.h"
#include "game/rewards/ui_reward.h"
#include "game/screens/ui_manager.h"
#include "game/services/audio_manager.h"
#include "game/services/flurry.h"
#include "game/services/platform.h"

namespace lockup {

using namespace chest_ui;

namespace {
engine::RectTransform* RectOf(engine::SceneObject* o) { return o ? o->GetComponent<engine::RectTransform>() : nullptr; }

engine::Vec2 HomeOf(engine::SceneObject* o) {
  engine::RectTransform* rect = RectOf(o);
  return rect ? rect->anchoredPosition : engine::Vec2(0, 0);
}

// From `offset` away back to its place, OutBack over 0.5 s.
engine::Tween MoveHome(engine::SceneObject* o, engine::Vec2 home, engine::Vec2 offset) {
  engine::RectTransform* rect = RectOf(o);
  if (!rect) return {};
  return TweenExtension::DOAnchorPosNew(*rect, home + offset, home, 0.5f).SetEase(engine::Ease::OutBack);
}

// A skin's icon; an icon the atlas lacks leaves the image as it was.
void SetRoleSprite(engine::Image* image, int skin) {
  if (!image) return;
  const std::string name = "shop_role" + std::to_string(skin);
  UIManager* ui = UIManager::Instance();
  engine::Sprite sprite = ui ? ui->GetAtlasSprite(name) : engine::Sprite();
  if (sprite) image->sprite = sprite;
}
}  // namespace

// b is the roll, and openTimes already counts this opening. A roll of 1 wins the best prize while
// it is unopened, and so does the opening that reaches kCells whatever the roll, so a full round
// cannot end without it. Example: b = 7 on the last cell with hasOpenBest false first draws from
// Range(50, 71), then isBest replaces that with kBestCoins. Once the best is gone, a roll of 1
// pays from Range(30, 111).
UIBestReward::Opening UIBestReward::Draw(int b, int openTimes, bool hasOpenBest, engine::Random& random) {
  Opening o;
  if (b <= 1) o.coins = hasOpenBest ? random.Range(30, 111) : kBestCoins;
  else if (b == 2) o.coins = random.Range(90, 111);
  else if (b <= 4) o.coins = random.Range(70, 91);
  else if (b <= 8) o.coins = random.Range(50, 71);
  else o.coins = random.Range(30, 51);
  o.isBest = (b == 1 || openTimes >= kCells) && !hasOpenBest;
  if (o.isBest) o.coins = kBestCoins;
  return o;
}

// Searches from the end, so the last row flagged both best and skin wins. With none flagged, index
// 5 is used unchecked if it exists: six rows give 5, five rows give -1.
int UIBestReward::BestSkinRow(const BetterList<Reward_KeyBox>& rows) {
  for (int i = rows.size - 1; i >= 0; --i)
    if (rows[i].best && rows[i].skin) return i;
  return rows.size > 5 ? 5 : -1;
}

int UIBestReward::BestSkin(const BetterList<Reward_KeyBox>& rows, const std::function<bool(int)>& owned) {
  const int row = BestSkinRow(rows);
  int skin = -1;
  if (row < 0) return skin;
  // No early exit: the last id not owned wins. For ids 3, 5, 7 with 7 owned the result is 5; with
  // all owned it stays -1, which SetUpBest reads as a money prize.
  for (int id : rows[row].GetRewardSkin())
    if (!owned(id)) skin = id;
  return skin;
}

// The first best row decides, unlike BestSkinRow, which searches from the back. If that row is a
// skin row it pays kBestCoins, as do a rolled amount of 0 or less and a list without a best row.
int UIBestReward::BestCoins(const BetterList<Reward_KeyBox>& rows, engine::Random& random) {
  for (const Reward_KeyBox& row : rows)
    if (row.best) {
      if (row.skin) return kBestCoins;
      const int coins = row.GetReward(random);
      return coins > 0 ? coins : kBestCoins;
    }
  return kBestCoins;
}

void UIBestReward::Init() {
  UIBase::Init();
  PrefsManager* prefs = PrefsManager::Instance();
  if (prefs && coinNum) coinNum->SetText(std::to_string(prefs->CoinNum()));
  // Measured on the first Init, before the tweens move or scale these objects. A later reading
  // could catch one halfway and make that its resting place.
  if (!homesKnown_) {
    homesKnown_ = true;
    titleHome_ = HomeOf(bestTittle.get());
    keyBarHome_ = HomeOf(key.get());
    pageTitleHome_ = HomeOf(bestPageTittle.get());
    if (bestEffect) bestEffectScale_ = bestEffect->transform().localScale();
    for (auto& grid : bestGrids) {
      coinHome_.push_back(grid ? HomeOf(grid->coin.get()) : engine::Vec2(0, 0));
      bestHome_.push_back(grid && grid->best ? HomeOf(&grid->best->object()) : engine::Vec2(0, 0));
    }
  }
  InitBaoXiang();
  SetShown(bestPage.get(), false);
  UI3d* preview = UI3d::Instance();
  if (chaImage && preview && preview->GetRenderTexture()) chaImage->SetTexture(preview->GetRenderTexture());
  SetUpBest();
  if (chestImage) chestImage->object().SetActive(true);
  isLocked = false;
  // The round starts from a full kKeys, not from the stored key count; ClickGrid lowers this one
  // and calls UseKey for the other.
  keyCount = kKeys;
  SetShown(key.get(), true);
  if (key) key->transform().SetLocalScale(engine::Vec3(1));
  ShowKeyIcons();
  openTimes = 0;
  SetShown(btnContinue.get(), false);
  SetShown(btnNoThanks.get(), false);
  SetShown(btnAdAddKey.get(), false);
  StartTween();
}

void UIBestReward::SetUpBest() {
  hasOpenBest = false;
  bestChaID = -1;
  Global* g = Global::Instance();
  PrefsManager* prefs = PrefsManager::Instance();
  if (g) {
    // Without prefs the test answers false, so each listed skin counts as not owned. From here on,
    // bestChaID below 0 stands for a money prize.
    bestChaID = BestSkin(g->reward_KeyBoxList, [prefs](int id) { return prefs && prefs->IsChaUnlock(id); });
    if (bestChaID < 0) bestMoney = BestCoins(g->reward_KeyBoxList, engine().random());
  }
  if (bestChaID < 0) {
    if (bestMoney <= 0) bestMoney = kBestCoins;
    if (chaImage) chaImage->object().SetActive(false);
    SetShown(rewardMoneyItem.get(), true);
    if (bestPageRewardMoneyText) bestPageRewardMoneyText->SetText(std::to_string(bestMoney));
    SetShown(bestMoneyItem.get(), true);
    SetShown(bestSkinItem.get(), false);
  } else {
    SetRoleSprite(bestIcon.get(), bestChaID);
    if (UI3d* preview = UI3d::Instance()) preview->ChangeSkin(bestChaID, true);
    if (chaImage) chaImage->object().SetActive(true);
    SetShown(rewardMoneyItem.get(), false);
    SetShown(bestMoneyItem.get(), false);
    SetShown(bestSkinItem.get(), true);
  }
  // Cells outlive a round, so whatever the last one revealed or flagged is cleared here; IsOpened
  // left true would make ClickGrid ignore the cell.
  for (size_t i = 0; i < bestGrids.size(); ++i) {
    BestGrid* grid = bestGrids[i].get();
    if (!grid) continue;
    SetShown(grid->openEffect.get(), false);
    SetShown(grid->coin.get(), false);
    if (grid->best) grid->best->object().SetActive(false);
    grid->IsOpened = false;
    grid->IsBest = false;
    grid->Index = int(i);
  }
}

// The background grows for 0.35 s, cell i fades in from 0.35 + 0.05 * i for 0.1 s and its chest
// appears when that ends, and at 1.5 s the title and key bar slide in. Cell 4, for example, starts
// at 0.55 s and shows its chest at 0.65 s. Clicks stay locked until the title arrives, about 2 s
// in.
void UIBestReward::StartTween() {
  isLocked = true;
  SetShown(bestTittle.get(), false);
  SetShown(key.get(), false);
  if (gridsBg) TweenExtension::DOScaleNew(gridsBg->transform(), 0, 1, 0.35f).SetEase(engine::Ease::OutBack);
  for (size_t i = 0; i < bestGrids.size(); ++i) {
    LittleChest* chest = i < chests.size() ? chests[i].get() : nullptr;
    if (chest) chest->object().SetActive(false);
    BestGrid* grid = bestGrids[i].get();
    engine::Ref<LittleChest> chestRef(chest);
    auto showChest = [chestRef] {
      if (chestRef) chestRef->object().SetActive(true);
    };
    if (!grid || !grid->bg) {
      Invoke(showChest, 0.45f + 0.05f * float(i));
      continue;
    }
    TweenExtension::DoAlpha(*grid->bg, 0, 1, 0.1f).SetDelay(0.35f + 0.05f * float(i)).OnComplete(showChest);
  }
  Invoke([this] {
    for (engine::SceneObject* o : {bestTittle.get(), key.get()})
      if (o) {
        o->SetActive(true);
        o->transform().SetLocalScale(engine::Vec3(1));
      }
    // With no title there is no tween and no OnComplete, so the lock is released at once;
    // otherwise the cells would stay dead.
    engine::Tween t = MoveHome(bestTittle.get(), titleHome_, {0, -250});
    if (t) t.OnComplete([this] { isLocked = false; });
    else isLocked = false;
    MoveHome(key.get(), keyBarHome_, {0, 250});
  }, 1.5f);
}

void UIBestReward::InitBaoXiang() {
  // chestCam doubles as the marker that the stage is built: a later round wakes the existing
  // objects and restores the scale that ClickGrid shrank to 0.
  if (chestCam) {
    SetShown(chestCam.get(), true);
    SetShown(dLight.get(), true);
    for (auto& chest : chests)
      if (chest) {
        chest->object().SetActive(true);
        chest->Init();
        chest->transform().SetLocalScale(engine::Vec3(kChestScale));
      }
    return;
  }
  ChestStage stage = ChestStage::Make(scene(), "LittleChestCam", "LittleChestLight", {0, 1024, 0}, true, 2.5f);
  chestCam = stage.cam;
  dLight = stage.light;
  chests.clear();
  for (int j = 0; j < kCells; ++j) {
    engine::SceneObject* model = ResCenter::InstantiateRes(kChestPath);
    LittleChest* chest = model ? model->GetComponent<LittleChest>() : nullptr;
    if (!chest) {
      engine::log::Error("UIBestReward: ", kChestPath, model ? " has no LittleChest" : " is missing");
      // An empty entry keeps chest j lined up with cell j; skipping it would make later cells open
      // the wrong chest.
      chests.emplace_back();
      continue;
    }
    // Three columns centred on x = 0, filled row by row from the highest y. j = 5 has column 2 and
    // row 1, so it sits at x = kChestSpacing, y = 1024, level with the stage origin.
    model->transform().SetPosition(
        {float(j % 3 - 1) * kChestSpacing, float(1 - j / 3) * kChestSpacing + 1024, 2});
    model->transform().SetEulerAngles({0, 90, -20});
    model->transform().SetLocalScale(engine::Vec3(kChestScale));
    chest->Init();
    chests.emplace_back(chest);
  }
  if (chestImage) chestImage->SetTexture(stage.texture);
}

void UIBestReward::Close() {
  UIBase::Close();
  SetShown(chestCam.get(), false);
  for (auto& chest : chests)
    if (chest) chest->object().SetActive(false);
  SetShown(dLight.get(), false);
}

void UIBestReward::ShowKeyIcons() {
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i]) keys[i]->object().SetActive(int(i) < keyCount);
}

void UIBestReward::PopDrop(engine::SceneObject* o, engine::Vec2 home) {
  if (!o) return;
  o->SetActive(true);
  TweenExtension::DOScaleNew(o->transform(), 0, 1, 0.5f).SetEase(engine::Ease::OutSine);
  if (engine::RectTransform* rect = RectOf(o)) TweenExtension::DOAnchorPosNew(*rect, home + engine::Vec2(0, 30), home, 0.5f);
}

void UIBestReward::ClickGrid(int index) {
  if (index < 0 || size_t(index) >= bestGrids.size() || !bestGrids[size_t(index)]) return;
  BestGrid& grid = *bestGrids[size_t(index)];
  if (grid.IsOpened || isLocked || keyCount <= 0) return;

  --keyCount;
  // Raised before Draw, which compares it with kCells to recognise the last cell.
  ++openTimes;
  ShowKeyIcons();
  PrefsManager* prefs = PrefsManager::Instance();
  engine::Prefs::Group opening(engine().Get<engine::Prefs>());  // the key and its prize are one commit
  if (prefs) prefs->UseKey();
  grid.IsOpened = true;

  Invoke([] {
    AudioManager::PlayAudio("chest_open", 1);
    Platform::Vibrate(60, 15);
  }, 0.1f);
  if (size_t(index) < chests.size())
    if (LittleChest* chest = chests[size_t(index)].get()) {
      chest->Open();
      TweenExtension::DOScaleNew(chest->transform(), kChestScale, 0, 0.3f).SetEase(engine::Ease::InSine).SetDelay(0.5f);
    }
  SetShown(grid.openEffect.get(), true);

  engine::Random& random = engine().random();
  Opening o = Draw(random.Range(1, 13), openTimes, hasOpenBest, random);
  // Tells which kind of best prize this round has, and is set for ordinary cells too; only IsBest
  // and IsSkin together mean that this cell gives the skin.
  grid.IsSkin = bestChaID >= 0;
  grid.IsBest = o.isBest;
  if (grid.IsBest) {
    hasOpenBest = true;
    if (grid.IsSkin) SetRoleSprite(grid.best.get(), bestChaID);
    else o.coins = bestMoney > 0 ? bestMoney : kBestCoins;
  }
  grid.MoneyCount = o.coins;
  if (grid.coinNum) grid.coinNum->SetText(std::to_string(o.coins));

  const engine::Vec2 coinHome = size_t(index) < coinHome_.size() ? coinHome_[size_t(index)] : engine::Vec2(0, 0);
  const engine::Vec2 bestHome = size_t(index) < bestHome_.size() ? bestHome_[size_t(index)] : engine::Vec2(0, 0);
  engine::Ref<BestGrid> gridRef(&grid);
  if (grid.IsBest && grid.IsSkin) {
    Invoke([this, gridRef, bestHome] {
      if (gridRef && gridRef->best) PopDrop(&gridRef->best->object(), bestHome);
    }, 0.25f);
    if (UI3d* preview = UI3d::Instance()) preview->ChangeSkin(bestChaID, true);
    Flurry::LogEvent("Character", "Box", bestChaID);
    if (prefs) {
      prefs->UnlockCha(bestChaID);
      if (Global* g = Global::Instance()) g->OnChangePlayerSkin(prefs->PlayerID());
    }
  } else {
    Invoke([this, gridRef, coinHome] {
      if (gridRef) PopDrop(gridRef->coin.get(), coinHome);
    }, 0.25f);
    // The store is paid at once, while the label waits for the coin flight. With 200 coins and a
    // win of 60 the store holds 260 straight away, and the label later counts from 200 to 260.
    if (prefs) prefs->AddCoinNum(o.coins);
    const int coins = o.coins;
    CoinFlight(&grid.object(), coinIcon.get(), [this, coins] {
      if (PrefsManager* p = PrefsManager::Instance(); p && coinNum)
        TweenExtension::DoNumber(*coinNum, p->CoinNum() - coins, p->CoinNum(), 0.4f);
    });
  }
  if (grid.IsBest) {
    // No other cell can be opened in the half second before ShowBestPage, which releases the lock.
    isLocked = true;
    Invoke([this] { ShowBestPage(); }, 0.5f);
  }
  if (keyCount == 0) Invoke([this] { OutOfKeys(); }, 1);
}

void UIBestReward::ShowBestPage() {
  AudioManager::PlayAudio("17_JueSeJieSuo");
  Platform::Vibrate(60, 15);
  SetShown(bestPage.get(), true);
  isLocked = false;
  const bool skin = bestChaID >= 0;
  if (chaImage) chaImage->object().SetActive(skin);
  MoveHome(bestPageTittle.get(), pageTitleHome_, {0, 500}).SetEase(engine::Ease::OutBounce);
  engine::SceneObject* prize = skin ? (chaImage ? &chaImage->object() : nullptr) : rewardMoneyItem.get();
  if (prize) TweenExtension::DOScaleNew(prize->transform(), 0, 1, 0.35f).SetEase(engine::Ease::OutBack).SetDelay(0.5f);
  // Grows to the scale measured in Init rather than to 1, so an effect laid out at another size
  // keeps it.
  if (bestEffect)
    TweenExtension::DOScaleNew(bestEffect->transform(), engine::Vec3(0), bestEffectScale_, 0.35f)
        .SetEase(engine::Ease::OutBack)
        .SetDelay(0.5f);
  if (btnBestContinue) Pop(btnBestContinue.get(), 0.35f, 0.85f);
}

void UIBestReward::OnBtnBestPageContinueClick() {
  if (isLocked) return;
  isLocked = true;
  auto done = [this] {
    isLocked = false;
    SetShown(bestPage.get(), false);
  };
  engine::Tween t = Shrink(btnBestContinue.get());
  if (t) t.OnComplete(done);
  else done();
}

void UIBestReward::OutOfKeys() {
  Shrink(key.get());
  if (openTimes >= kCells) {
    Pop(btnContinue.get(), 0.35f, 0.35f);
    return;
  }
  Global::LogAppear(kPlacement);
  if (btnAdAddKey) {
    btnAdAddKey->SetActive(true);
    if (adButtonBlink) adButtonBlink->StopBlink_Scale();
    // Readiness is sampled once and shared by the colour and the blink, so the two agree even if
    // it changes during the animation.
    const bool ready = Platform::IsVideoAdsReady();
    ColourByReadiness(*btnAdAddKey, ready);
    engine::Ref<ButtonBlink> blink = adButtonBlink;
    TweenExtension::DOScaleNew(btnAdAddKey->transform(), 0, 1, 0.35f)
        .SetEase(engine::Ease::OutBack)
        .SetDelay(0.35f)
        .OnStart([] { AudioManager::PlayAudio("AD_button", 0.6f); })
        .OnComplete([blink, ready] {
          if (ready && blink) blink->StartBlink();
        });
  }
  // Appears 2 s after the video button starts to grow (2.35 against 0.35). It goes through Invoke,
  // so that AddKey can still cancel it.
  Invoke([this] { Pop(btnNoThanks.get(), 0.35f, 0); }, 2.35f);
}

void UIBestReward::OnBtnAddKeyClick() {
  if (isLocked) return;
  // The video may end after this screen is gone; the Ref is tested then, where a plain this could
  // dangle.
  engine::Ref<UIBestReward> self(this);
  Global::RequestRewardedVideo(kPlacement, [self] {
    if (self) self->AddKey();
  });
}

void UIBestReward::AddKey() {
  keyCount = kKeys;
  if (adButtonBlink) adButtonBlink->StopBlink_Scale();
  SetShown(btnAdAddKey.get(), false);
  SetShown(btnNoThanks.get(), false);
  // Cancels the No Thanks button that OutOfKeys may still have scheduled; it would otherwise pop
  // up after the keys arrive.
  StopAllInvokes();
  Pop(key.get(), 0.35f, 0);
  ShowKeyIcons();
  AudioManager::PlayAudio("getKey");
  if (PrefsManager* prefs = PrefsManager::Instance())
    for (int i = 0; i < kKeys; ++i) prefs->AddKeyCount();
}

// The shrink of a triggers the next step, which runs at once if a gives no tween; b just shrinks
// alongside and may be null. The lock is not released here: it holds until the next Init.
void UIBestReward::Leave(engine::SceneObject* a, engine::SceneObject* b) {
  isLocked = true;
  if (adButtonBlink) adButtonBlink->StopBlink_Scale();
  Shrink(b);
  engine::Ref<UIBestReward> self(this);
  auto next = [self] {
    if (!self) return;
    self->Close();
    Global* g = Global::Instance();
    PrefsManager* prefs = PrefsManager::Instance();
    UIManager* ui = UIManager::Instance();
    // The level is taken one back: with CurLevel 6 the question is asked for 5. A yes opens
    // uiReward; a no, or a missing object, starts the next level behind the doors.
    if (g && prefs && ui && ui->uiReward && g->IsShowLuckyBox(prefs->CurLevel() - 1)) return ui->uiReward->Show();
    BehindDoors([] {
      if (Global* global = Global::Instance()) global->StartNextLevel();
    });
  };
  engine::Tween t = Shrink(a);
  if (t) t.OnComplete(next);
  else next();
}

void UIBestReward::OnBtnNoThanksClick() {
  if (isLocked) return;
  Leave(btnNoThanks.get(), btnAdAddKey.get());
}

void UIBestReward::OnBtnContinueClick() {
  if (isLocked) return;
  Leave(btnContinue.get(), nullptr);
}

void UIBestReward::Register(engine::TypeRegistry& registry) {
  registry.Register<UIBestReward>()
      .Inherits<UIBase>(registry)
      .Method("Show", &UIBestReward::Show)
      .Field("bestIcon", &UIBestReward::bestIcon)
      .Field("bestGrids", &UIBestReward::bestGrids)
      .Field("key", &UIBestReward::key)
      .Field("keys", &UIBestReward::keys)
      .Field("coinNum", &UIBestReward::coinNum)
      .Field("coinIcon", &UIBestReward::coinIcon)
      .Field("btnAdAddKey", &UIBestReward::btnAdAddKey)
      .Field("btnNoThanks", &UIBestReward::btnNoThanks)
      .Field("btnContinue", &UIBestReward::btnContinue)
      .Field("bestPage", &UIBestReward::bestPage)
      .Field("chestImage", &UIBestReward::chestImage)
      .Field("chaImage", &UIBestReward::chaImage)
      .Field("rewardMoneyItem", &UIBestReward::rewardMoneyItem)
      .Field("bestPageRewardMoneyText", &UIBestReward::bestPageRewardMoneyText)
      .Field("bestSkinItem", &UIBestReward::bestSkinItem)
      .Field("bestMoneyItem", &UIBestReward::bestMoneyItem)
      .Field("bestTittle", &UIBestReward::bestTittle)
      .Field("gridsBg", &UIBestReward::gridsBg)
      .Field("bestPageTittle", &UIBestReward::bestPageTittle)
      .Field("adButtonBlink", &UIBestReward::adButtonBlink)
      .Field("btnBestContinue", &UIBestReward::btnBestContinue)
      .Field("bestEffect", &UIBestReward::bestEffect)
      .Method("OnBtnAddKeyClick", &UIBestReward::OnBtnAddKeyClick)
      .Method("OnBtnNoThanksClick", &UIBestReward::OnBtnNoThanksClick)
      .Method("OnBtnContinueClick", &UIBestReward::OnBtnContinueClick)
      .Method("OnBtnBestPageContinueClick", &UIBestReward::OnBtnBestPageContinueClick)
      .Method("ClickGrid", &UIBestReward::ClickGrid)
      .Method("AddKey", &UIBestReward::AddKey);
}

}  // namespace lockup
