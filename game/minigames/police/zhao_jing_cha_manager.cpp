/*
 * Runs the police search frame by frame. Touches reach the hands through Shen, Suo and Rotate;
 * Update asks the hands whether they are aiming, gives watching time to an officer under the
 * reticle, then checks the key and the win. IsEnd is the shared latch: CheckWin or TryLose sets it
 * before queuing the delayed result, so later input and the opposite outcome are ignored during
 * the delay.
 */
#include "game/minigames/police/zhao_jing_cha_manager.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/content/registry.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/render/camera.h"
#include "engine/render/outline.h"
#include "game/flow/global.h"
#include "game/minigames/police/jing_cha_ctrl.h"
#include "game/minigames/police/shou_ctrl.h"
#include "game/minigames/police/ui_zhao_jing_cha.h"
#include "game/screens/ui_main.h"
#include "game/screens/ui_manager.h"
#include "game/services/audio_manager.h"
#include "game/services/phone.h"

namespace lockup {

engine::Vec3 ZhaoJingChaManager::PlayerPos() const {
  if (shou && shou->cam) return shou->cam->transform().position();
  return shou ? shou->transform().position() : engine::Vec3(0);
}

void ZhaoJingChaManager::Prepare() {
  Phone::Init();
  scale = std::max(Phone::XScale, Phone::YScale);
  const engine::Screen& s = engine().Get<engine::Screen>();
  screenOffset = engine::Vec3(float(s.width / 2), float(s.height / 2), 0);
  isShowKey = key && Global::Instance() && Global::Instance()->IsShowKey();
  if (key) key->SetActive(isShowKey);
}

// Until the page is fetched here, Update does nothing but clear the highlight.
void ZhaoJingChaManager::Play() { ui_ = ScreenAs<UIZhaoJingCha>(); }

void ZhaoJingChaManager::Shen() {
  if (IsEnd || !shou) return;
  shou->Shen();
  if (ui_) ui_->HideHint();
}

void ZhaoJingChaManager::Suo() {
  if (!IsEnd && shou) shou->Suo();
}

void ZhaoJingChaManager::Rotate(engine::Vec2 delta) {
  if (!IsEnd && shou) shou->Rotate(delta);
}

// Depth counts too, since screenOffset has none to subtract: at scale 1, a point 60 right, 70 up
// and 10 deep gives 3600 + 4900 + 100 = 8600, below 10000 and so in view. The unscaled position
// stays in screenPos for the caller.
bool ZhaoJingChaManager::IsInView(const engine::Vec3& world) {
  if (!shou || !shou->cam) return false;
  screenPos = shou->cam->WorldToScreenPoint(world);
  const engine::Vec3 v = (screenPos - screenOffset) * scale;
  return glm::dot(v, v) < kInViewSqr;
}

bool ZhaoJingChaManager::IsInView(const JingChaCtrl& jingCha) { return IsInView(jingCha.Center()); }

void ZhaoJingChaManager::Update() {
  if (IsEnd || !ui_ || !shou) return Highlight(nullptr);
  const bool aiming = shou->IsAim();
  ui_->TryShowAim(aiming);
  if (!aiming) return Highlight(nullptr);
  // Covers the frame in which no officer is in view: the ring empties and the found mark goes. An
  // officer met in the loop overwrites it.
  ui_->SetAimProgress(0);
  JingChaCtrl* watched = nullptr;
  for (auto& ref : jingChas) {
    JingChaCtrl* j = ref.get();
    if (!j || !IsInView(*j)) continue;
    j->AddProgress(engine().clock().deltaTime());
    ui_->SetAimProgress(j->Progress());
    watched = j;
    // Only the first match in list order gains time, even when two officers stand under the
    // reticle together.
    break;
  }
  Highlight(watched && !watched->isGray ? watched : nullptr);
  TryGetKey();
  CheckWin();
  if (IsEnd) Highlight(nullptr);
}

void ZhaoJingChaManager::Highlight(JingChaCtrl* jingCha) {
  if (jingCha == highlighted_.get()) return;
  if (highlighted_)
    if (auto* o = highlighted_->object().GetComponent<engine::OutlineTarget>()) o->SetOutlined(false);
  highlighted_ = jingCha;
  if (jingCha)
    if (auto* o = jingCha->object().GetComponent<engine::OutlineTarget>()) o->SetOutlined(true);
}

void ZhaoJingChaManager::TryGetKey() {
  // The view test must come last: it leaves the key's position in screenPos, where the officer
  // loop had put another, and GetKey starts from it.
  if (!isShowKey || !key || !key->activeInHierarchy() || !IsInView(key->transform().position())) return;
  isShowKey = false;
  key->SetActive(false);
  UIManager* ui = UIManager::Instance();
  if (auto* game = ui ? dynamic_cast<UIGame*>(ui->uiGame.get()) : nullptr)
    game->GetKey(engine::Vec2(screenPos));
}

// Recounts from scratch, so lastCount is what tells a new find from an unchanged frame: going from
// 1 to 2 plays the sound and updates the page once, not on each later frame.
void ZhaoJingChaManager::CheckWin() {
  curCount = 0;
  for (auto& j : jingChas)
    if (j && j->Progress() >= 1) ++curCount;
  if (curCount != lastCount) {
    if (curCount > lastCount) AudioManager::PlayAudio("police_found");
    lastCount = curCount;
    if (ui_) ui_->ShowPoint(curCount, OfficerCount());
  }
  if (curCount < OfficerCount()) return;
  IsEnd = true;
  if (ui_) ui_->TryShowAim(false);
  if (UIManager* ui = UIManager::Instance()) ui->ShowSuccessPS();
  Invoke([this] { Win(); }, kWinDelay);
}

void ZhaoJingChaManager::TryLose() {
  if (IsEnd || !shou || !shou->IsAim()) return;
  IsEnd = true;
  AudioManager::PlayAudio("police_caught");
  Invoke([this] { Lose(); }, kLoseDelay);
}

void ZhaoJingChaManager::Register(engine::TypeRegistry& registry) {
  registry.Register<ZhaoJingChaManager>()
      .Field("jingChas", &ZhaoJingChaManager::jingChas)
      .Field("shou", &ZhaoJingChaManager::shou)
      .Field("key", &ZhaoJingChaManager::key)
      .Field("IsEnd", &ZhaoJingChaManager::IsEnd)
      .Field("lastCount", &ZhaoJingChaManager::lastCount)
      .Field("curCount", &ZhaoJingChaManager::curCount);
}

}  // namespace lockup
