/*
 * Turns press, drag and release into hand animations and camera rotation. Shen starts the reach
 * and stamps the time at which aiming begins; until then Rotate and Update return at once, so
 * early drags are dropped. From then on Rotate moves a clamped goal and Update eases the camera
 * towards it. Shen and Suo ignore a repeated call, and both set the view straight.
 */
#include "game/minigames/police/shou_ctrl.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/content/registry.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "game/minigames/police/ui_zhao_jing_cha.h"
#include "game/minigames/police/zhao_jing_cha_manager.h"

namespace lockup {

bool ShouCtrl::IsAim() const { return isShen && engine().clock().time() > shenTime; }

void ShouCtrl::Start() {
  if (cam) startRotation = targetRotation = cam->transform().rotation();
  ShowSaoGuang(false);
}

void ShouCtrl::Trigger(const char* name) {
  for (auto& a : anims)
    if (a) a->SetTrigger(name);
}

void ShouCtrl::ResetView() {
  total = {0, 0};
  targetRotation = startRotation;
  // Set at once rather than eased, because Update leaves the camera alone while the player is not
  // aiming.
  if (cam) cam->transform().SetRotation(startRotation);
}

void ShouCtrl::ShowSaoGuang(bool show) {
  if (!saoGuang) return;
  saoGuang->SetActive(show);
  if (!show) return;
  if (auto* ps = saoGuang->GetComponent<engine::ParticleSystem>()) ps->Play(true);
}

void ShouCtrl::Shen() {
  if (isShen) return;
  ShowSaoGuang(true);
  isShen = true;
  shenTime = engine().clock().time() + kAimDelay;
  Trigger("Shen");
  ResetView();
  Invoke(
      [this] {
        if (!isShen) return;
        if (ZhaoJingChaManager* m = ZhaoJingChaManager::Instance(); m && m->Page()) m->Page()->TryRevertRedArea();
      },
      kAimDelay);
}

void ShouCtrl::Suo() {
  if (!isShen) return;
  ShowSaoGuang(false);
  if (ZhaoJingChaManager* m = ZhaoJingChaManager::Instance(); m && m->Page()) m->Page()->HideRedArea();
  isShen = false;
  Trigger("Suo");
  ResetView();
}

void ShouCtrl::Rotate(engine::Vec2 delta) {
  if (!IsAim()) return;
  // The running total is clamped, so overshoot is not stored: from 60 degrees a drag of 100 at 0.4
  // stops at 75, and a drag of 10 back gives 71 straight away.
  total.x = std::clamp(total.x + delta.x * sx, -kMaxYaw, kMaxYaw);
  total.y = std::clamp(total.y + delta.y * sy, -kMaxDown, kMaxUp);
  // Rebuilt from the start rotation each time, so rounding errors do not pile up. The pitch is
  // negated because total.y counts upwards.
  targetRotation = startRotation * engine::math::Euler({-total.y, total.x, 0});
}

void ShouCtrl::Update() {
  if (!IsAim() || !cam) return;
  engine::Transform& t = cam->transform();
  t.SetRotation(engine::math::Slerp(t.rotation(), targetRotation, smooth * engine().clock().deltaTime()));
}

void ShouCtrl::Register(engine::TypeRegistry& registry) {
  registry.Register<ShouCtrl>()
      .Field("anims", &ShouCtrl::anims)
      .Field("cam", &ShouCtrl::cam)
      .Field("saoGuang", &ShouCtrl::saoGuang)
      .Field("smooth", &ShouCtrl::smooth)
      .Field("sx", &ShouCtrl::sx)
      .Field("sy", &ShouCtrl::sy)
      .Field("isShen", &ShouCtrl::isShen);
}

}  // namespace lockup
