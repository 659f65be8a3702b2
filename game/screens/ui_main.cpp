/*
 * Runs the screen between levels, the overlay during play and the checkpoint dots. The Init
 * methods of UIMain and UIGame read level, coins and keys from PrefsManager through shared
 * helpers, so both screens show the stored values whenever they open. OnBtnPlayClick hands over
 * from the first to the second. Each looping pulse is held in a tween member and killed before
 * another is started. The rating prompt is deferred: UIMain hooks it to the door transition and
 * unhooks it after one run.
 */
#include "game/screens/ui_main.h"

#include <algorithm>

#include "engine/content/registry.h"
#include "engine/render/camera.h"
#include "game/flow/global.h"
#include "game/services/prefs_manager.h"
#include "game/base/tween_extension.h"
#include "game/screens/coin_anim.h"
#include "game/screens/ui_common.h"
#include "game/screens/ui_manager.h"
#include "game/services/audio_manager.h"
#include "game/services/flurry.h"
#include "game/services/platform.h"

namespace lockup {

void ShowKeySlots(const std::vector<engine::Ref<engine::Image>>& keys) {
  PrefsManager* prefs = PrefsManager::Instance();
  UIManager* ui = UIManager::Instance();
  if (!prefs || !ui) return;
  // With two keys held, slots 0 and 1 get the full sprite and slot 2 the empty one. A null slot is
  // skipped but keeps its place in the count.
  for (size_t i = 0; i < keys.size(); ++i)
    if (engine::Image* slot = keys[i].get())
      slot->sprite = ui->GetAtlasSprite(int(i) < prefs->KeyCount() ? "common_key" : "common_key0");
}

namespace {
// Either label may be null, which is how UpdateLevel and UpdateCoin each refresh just one.
void SetLevelAndCoins(engine::Text* level, engine::Text* coins) {
  PrefsManager* prefs = PrefsManager::Instance();
  if (!prefs) return;
  if (level) level->SetText("LEVEL " + std::to_string(prefs->CurLevel()));
  if (coins) coins->SetText(std::to_string(prefs->CoinNum()));
}
}  // namespace

// Main screen.

void UIMain::Init() {
  UIBase::Init();
  UpdateLevel();
  UpdateCoin();
  UpdateKeys();
  if (buttonBlink) buttonBlink->StartBlink();
  InitTipPoint();
  Global* g = Global::Instance();
  // Hook ids start at 1, so 0 means none is registered; the test keeps repeated Init calls from
  // adding the prompt twice.
  if (g && g->IsShowRate)
    if (UICommon* common = UICommon::Instance(); common && rateHook_ == 0)
      rateHook_ = common->AddFadeOnFinish([this] { TryShowRate(); });
  if (UIManager* ui = UIManager::Instance()) ui->ShowTopHint();
}

bool StoreTipDue() {
  Global* g = Global::Instance();
  PrefsManager* prefs = PrefsManager::Instance();
  if (!g || !prefs || !g->rewardConfig) return false;
  // An empty skin list gives false here, so the dot stays off however many coins are held.
  bool locked = std::any_of(g->classicIDList.begin(), g->classicIDList.end(),
                            [&](int id) { return !prefs->IsChaUnlock(id); });
  return locked && prefs->CoinNum() >= g->rewardConfig->StorePrice(prefs->ChaUnlockCount());
}

void UIMain::InitTipPoint() {
  if (!tipPoint) return;
  // The old pulse has to end first, or two loops would drive the same scale.
  tipPulse_.Kill();
  bool show = StoreTipDue();
  tipPoint->SetActive(show);
  if (show)
    tipPulse_ = TweenExtension::SetYoyo(TweenExtension::DOScaleNew(tipPoint->transform(), 0.9f, 1.05f, 0.6f))
                    .Bind(*tipPoint, engine::LinkBehaviour::KillOnDisable);
}

// Clears the flag and the hook even when there is no rating screen, so the request is used up
// after one transition. With rateHook_ back at 0, a later Init can register again.
void UIMain::TryShowRate() {
  UIManager* ui = UIManager::Instance();
  if (ui && ui->uiRate) ui->uiRate->Show();
  if (Global* g = Global::Instance()) g->IsShowRate = false;
  if (UICommon* common = UICommon::Instance()) common->RemoveFadeOnFinish(rateHook_);
  rateHook_ = 0;
}

void UIMain::OnBtnPlayClick() {
  if (PrefsManager* prefs = PrefsManager::Instance()) {
    int n = prefs->CurLevel();
    if (std::string range = Global::LevelRange(n); !range.empty()) {
      Flurry::LogOnceEvent(range, "level_begin", n);
      Flurry::LogEvent(range, "level_try", n);
    }
  }
  Close();
  UIManager* ui = UIManager::Instance();
  if (ui && ui->uiGame) ui->uiGame->Show();
  if (Global* g = Global::Instance()) g->PlayGame();
  if (ui) ui->HideTopHint();
}

void UIMain::OnBtnSettingsClick() {
  if (UIManager* ui = UIManager::Instance(); ui && ui->uiSettings) ui->uiSettings->Show();
}

void UIMain::OnBtnStoreClick() {
  if (UIManager* ui = UIManager::Instance(); ui && ui->uiStore) ui->uiStore->Show();
}

void UIMain::UpdateLevel() { SetLevelAndCoins(levelNum.get(), nullptr); }
void UIMain::UpdateCoin() { SetLevelAndCoins(nullptr, coinNum.get()); }
void UIMain::UpdateKeys() { ShowKeySlots(keys); }

// In-game overlay.

void UIGame::Init() {
  UIBase::Init();
  SetLevelAndCoins(levelNum.get(), coinNum.get());
  ShowKeySlots(keys);
  if (key) {
    engine::Tweens::Kill(&key->transform());
    key->SetActive(false);
  }
  skipPulse_.Kill();
  if (btnAdSkip) {
    // A killed pulse leaves the button anywhere between 0.95 and 1.05, so its size is put back
    // first.
    btnAdSkip->transform().SetLocalScale(engine::Vec3(1));
    if (Global::loseCount >= 2)
      skipPulse_ = TweenExtension::SetYoyo(TweenExtension::DOScaleNew(btnAdSkip->transform(), 0.95f, 1.05f, 0.7f))
                       .Bind(object(), engine::LinkBehaviour::KillOnDisable);
  }
  // Makes the check below run now instead of waiting out the interval: at clock time 0.5 the
  // difference is 1.5, above the limit of 1.
  checkTime = -1;
  CheckBtn();
}

void UIGame::OnDisabled() { skipPulse_.Kill(); }

void UIGame::Update() { CheckBtn(); }

// Called each frame by Update but does its work at most about once a second, so the button's tint
// follows video readiness without asking every frame.
void UIGame::CheckBtn() {
  double now = engine().clock().time();
  if (!(now - checkTime > 1)) return;
  checkTime = now;
  // The images are gathered on the first check that finds them and reused afterwards.
  if (imgs.empty() && btnAdSkip)
    for (engine::Image* img : btnAdSkip->GetComponentsInChildren<engine::Image>(true)) imgs.emplace_back(img);
  const engine::Color tint = VideoButtonTint(Platform::IsVideoAdsReady());
  for (auto& img : imgs)
    if (img) img->color = tint;
}

void UIGame::OnBtnAdSkipClick() {
  const int game = Global::gameEnds;
  Global::RequestRewardedVideo("Ads_NextLevel", [this, game] {
    // The level was won or lost while the video played: its result screen leads on, and a skip
    // now would move the stored level a second time.
    if (Global::gameEnds != game) return;
    Close();
    if (Global* g = Global::Instance()) g->ForceNextLevel();
  });
}

void UIGame::OnBtnPreClick() {
  Close();
  if (Global* g = Global::Instance()) g->ForcePreLevel();
}

// Counts the key first, then animates it. If the model, camera or slot is missing, the key is
// still counted and only the flight is dropped.
void UIGame::GetKey(engine::Vec2 screenPos) {
  AudioManager::PlayAudio("getKey");
  PrefsManager* prefs = PrefsManager::Instance();
  if (prefs) prefs->AddKeyCount();
  engine::SceneObject* model = key.get();
  UIManager* ui = UIManager::Instance();
  // The new key fills the last counted slot: the third key gives a count of 3 and slot 2.
  int slot = prefs ? prefs->KeyCount() - 1 : -1;
  if (!model || !ui || !ui->uiCamera || slot < 0 || size_t(slot) >= keys.size() || !keys[size_t(slot)]) return;
  engine::Transform& t = model->transform();
  engine::Camera& camera = *ui->uiCamera;
  float depth = camera.WorldToScreenPoint(t.position()).z;  // the key keeps its own depth
  t.SetPosition(camera.ScreenToWorldPoint({screenPos.x, screenPos.y, depth}));
  model->SetActive(true);
  t.SetLocalScale(engine::Vec3(300));
  t.SetLocalEulerAngles({135, -90, 90});
  engine::Vec3 target = keys[size_t(slot)]->transform().position();
  engine::Tweens::Scale(t, 400, 0.35f).SetEase(engine::Ease::OutBack);
  engine::Tweens::LocalRotate(t, {0, 360, 0}, 1, engine::RotateMode::LocalAxisAdd);
  // Waits for the 0.35 s growth to finish, then flies for 0.7 s, landing about 1.2 s after pickup,
  // when the one-second spin is over.
  Invoke(
      [this, target] {
        engine::SceneObject* k = key.get();
        if (!k) return;
        engine::Tweens::Scale(k->transform(), 120, 0.7f).SetEase(engine::Ease::InOutSine);
        // The slots are redrawn only on arrival, so the full sprite appears as the flying key
        // vanishes.
        engine::Tweens::Move(k->transform(), target, 0.7f).SetEase(engine::Ease::InOutSine).OnComplete([this] {
          if (key) key->SetActive(false);
          ShowKeySlots(keys);
        });
      },
      0.5f);
}

// Checkpoint dots.

void UIPoint::ShowPoint(int cur, int max) {
  // Rows start at two dots, so a max of 5 picks row 3, and a max below 2 is held at row 0.
  size_t row = size_t(std::max(max - 2, 0));
  for (size_t i = 0; i < ps.size(); ++i)
    if (ps[i]) ps[i]->SetActive(i == row);
  // By now every other row is hidden; with no matching row nothing is shown and p keeps its
  // earlier value.
  if (row >= ps.size() || !ps[row]) return;
  p = ps[row];
  UIManager* ui = UIManager::Instance();
  const auto& dots = p->transform().children();
  // With cur at 2, dots 0 and 1 get the s1 sprite and the rest s0.
  for (size_t i = 0; i < dots.size(); ++i)
    if (auto* img = dots[i]->object().GetComponent<engine::Image>(); img && ui)
      img->sprite = ui->GetAtlasSprite(int(i) < cur ? "common_checkpoint_s1" : "common_checkpoint_s0");
}

void UIMain::Register(engine::TypeRegistry& registry) {
  registry.Register<UIMain>()
      .Inherits<UIBase>(registry)
      .Field("levelNum", &UIMain::levelNum)
      .Field("coinNum", &UIMain::coinNum)
      .Field("buttonBlink", &UIMain::buttonBlink)
      .Field("tipPoint", &UIMain::tipPoint)
      .Field("keys", &UIMain::keys)
      .Method("OnBtnPlayClick", &UIMain::OnBtnPlayClick)
      .Method("OnBtnSettingsClick", &UIMain::OnBtnSettingsClick)
      .Method("OnBtnStoreClick", &UIMain::OnBtnStoreClick);
}

// checkTime and imgs are not registered, since Init and CheckBtn set them at run time.
void UIGame::Register(engine::TypeRegistry& registry) {
  registry.Register<UIGame>()
      .Inherits<UIBase>(registry)
      .Field("level", &UIGame::level)
      .Field("hint", &UIGame::hint)
      .Field("btnAdSkip", &UIGame::btnAdSkip)
      .Field("key", &UIGame::key)
      .Field("btnPre", &UIGame::btnPre)
      .Field("keys", &UIGame::keys)
      .Field("levelNum", &UIGame::levelNum)
      .Field("coinNum", &UIGame::coinNum)
      .Field("hintText", &UIGame::hintText)
      .Method("OnBtnAdSkipClick", &UIGame::OnBtnAdSkipClick)
      .Method("OnBtnPreClick", &UIGame::OnBtnPreClick);
}

// Only the rows are bound; ShowPoint sets p from them.
void UIPoint::Register(engine::TypeRegistry& registry) {
  registry.Register<UIPoint>().Inherits<UIBase>(registry).Field("ps", &UIPoint::ps);
}

}  // namespace lockup
