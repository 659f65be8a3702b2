/*
 * Turns dragging into throws, one piece at a time. CreateLaji puts a piece at the launch point and
 * resets the aim, OnDrag steers it and redraws the line, and OnEndDragging releases it and queues
 * the next CreateLaji a second later. The line and the throw both take Velocity(), so what is
 * drawn is what the piece gets. laji is set only while a piece is in hand, and drags without one
 * are ignored.
 */
#include "game/minigames/rubbish/aim_line_ctrl.h"

#include <algorithm>
#include <cmath>

#include "engine/content/registry.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/physics/rigidbody.h"
#include "game/minigames/rubbish/aim_line.h"
#include "game/minigames/rubbish/reng_ping_zi_manager.h"
#include "game/minigames/rubbish/ui_reng_zhi_tuan.h"
#include "game/services/audio_manager.h"
#include "game/services/phone.h"

namespace lockup {


void AimLineCtrl::Init() {
  RengPingZiManager* m = RengPingZiManager::Instance();
  if (!m) return;
  aimLine = m->aimLine;
  Phone::Init();
  originX = aimLine ? aimLine->transform().eulerAngles().y : 0;
  originY = 30;
  laJiCount = 0;
  putAway_ = false;
  m->SetLaJiCount(0);
  CreateLaji();
}

void AimLineCtrl::CreateLaji() {
  RengPingZiManager* m = RengPingZiManager::Instance();
  if (!m || !aimLine || putAway_) return;
  // laJiCount includes the piece in hand, so with a maximum of 3 the fourth call lands here, a
  // second after the last throw.
  if (laJiCount >= m->maxBallCount) {
    m->TryRestart();
    return;
  }
  ++laJiCount;
  if (m->ball) {
    engine::SceneObject* piece = engine::Instantiate(scene(), *m->ball, aimLine->transform().position(),
                                                     engine::math::Euler(engine().random().OnUnitSphere() * 180.0f),
                                                     &m->transform());
    laji = piece ? piece->GetComponent<engine::Rigidbody>() : nullptr;
    // Kinematic, the piece waits at the launch point instead of falling until it is thrown.
    if (laji) laji->isKinematic = true;
  }
  aimLine->object().SetActive(true);
  x = originX;
  y = originY;
  speed = a + y * b;
  UpdateAimLine();
}

void AimLineCtrl::PutAway() {
  // Set for the CreateLaji that a recent throw may still have queued: it finds the flag and makes
  // no new piece. Init clears it.
  putAway_ = true;
  if (laji) scene().Destroy(&laji->object());
  laji = nullptr;
  if (!aimLine) return;
  aimLine->Clear();
  aimLine->object().SetActive(false);
}

void AimLineCtrl::OnPressDown(PointerEventData&) {
  if (UIRengZhiTuan* page = object().GetComponentInParent<UIRengZhiTuan>()) page->HideHint();
}

void AimLineCtrl::OnDrag(engine::Vec2 delta) {
  if (!laji) return;
  // The yaw limits are offsets from the line's starting yaw, while those for y are absolute: with
  // originX at 90, limits of -30 and 30 would hold x between 60 and 120.
  x = std::clamp(x + delta.x * sx * Phone::XScale, originX + minAngleY, originX + maxAngleY);
  y = std::clamp(y + delta.y * sy * Phone::YScale, minAngleX, maxAngleX);
  speed = a + y * b;
  UpdateAimLine();
}

// Sets the aim directly, without the limits that OnDrag applies and without needing a piece in
// hand.
void AimLineCtrl::SetXY(float nx, float ny) {
  x = nx;
  y = ny;
  speed = a + y * b;
  UpdateAimLine();
}

// The pitch comes from originY, not y, so dragging up or down changes the speed and never the
// elevation. At 30 degrees and x = 0, dir is (0, 0.5, 0.866), of unit length.
void AimLineCtrl::UpdateAimLine() {
  const float pitch = glm::radians(originY);
  const float yaw = glm::radians(x);
  cosy = std::cos(pitch);
  dir = engine::Vec3(cosy * std::sin(yaw), std::sin(pitch), cosy * std::cos(yaw));
  if (aimLine) aimLine->SetAimLine(Velocity(), 32);
}

void AimLineCtrl::OnEndDragging(PointerEventData&) {
  RengPingZiManager* m = RengPingZiManager::Instance();
  if (!laji || !m) return;
  AudioManager::PlayAudio("throw");
  m->SetLaJiCount(laJiCount);
  // The page shows what is left: after the second of 5 throws, 3.
  if (UIRengZhiTuan* page = m->Page()) page->SetLaJiCount(m->maxBallCount - laJiCount);
  laji->isKinematic = false;
  laji->SetVelocity(Velocity());
  laji->SetAngularVelocity(10.0f * engine().random().OnUnitSphere());
  // The piece is let go of here, so a second release before the next one appears throws nothing.
  laji = nullptr;
  if (aimLine) {
    aimLine->Clear();
    aimLine->object().SetActive(false);
  }
  Invoke([this] { CreateLaji(); }, 1);
}

void AimLineCtrl::Register(engine::TypeRegistry& registry) {
  registry.Register<AimLineCtrl>()
      .Inherits<UIListener>(registry)
      .Field("sx", &AimLineCtrl::sx)
      .Field("sy", &AimLineCtrl::sy)
      .Field("minAngleY", &AimLineCtrl::minAngleY)
      .Field("maxAngleY", &AimLineCtrl::maxAngleY)
      .Field("minAngleX", &AimLineCtrl::minAngleX)
      .Field("maxAngleX", &AimLineCtrl::maxAngleX)
      .Field("x", &AimLineCtrl::x)
      .Field("y", &AimLineCtrl::y)
      .Field("speed", &AimLineCtrl::speed);
}

}  // namespace lockup
