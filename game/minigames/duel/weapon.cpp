/*
 * Carries a weapon from the hand along its aim line and reports when it has flown past.
 * ShowAimLine stores the targets and Update redraws the line while it is shown. Attack hides the
 * line, which also stops the redrawing, so the last drawn line becomes the flight path; Launch
 * follows after the release delay. From then on FixedUpdate places the object by distance along
 * that line instead of by forces, and tells the manager once when the end is passed. Without an
 * aim line the weapon never takes off.
 */
#include "game/minigames/duel/weapon.h"

#include <algorithm>

#include "engine/content/registry.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/line_renderer.h"
#include "game/base/extensions.h"
#include "game/minigames/duel/duo_zi_dan_aim_line.h"
#include "game/minigames/duel/duo_zi_dan_manager.h"

namespace lockup {

namespace {
constexpr float kPastEnd = 1;       // completes this far past the end along its path
constexpr float kLeadIn = 0.5f;     // the object flies this far ahead of its flight distance
constexpr float kTurnRate = 4;      // of the way to the line's direction per second, on a curve
}  // namespace

// These lookups accept a type with no table entry and return 0 for it, except the stand type,
// which falls back to 0.4.
float Weapon::GetAttackDelay(WeaponType type) {
  const WeaponInfo* w = WeaponInfoOf(type);
  return w ? w->attackDelay : 0;
}
float Weapon::GetStandType(WeaponType type) {
  const WeaponInfo* w = WeaponInfoOf(type);
  return w ? w->standType : 0.4f;
}
float Weapon::GetAttackType(WeaponType type) {
  const WeaponInfo* w = WeaponInfoOf(type);
  return w ? w->attackType : 0;
}
float Weapon::GetReleaseDelay(WeaponType type) {
  const WeaponInfo* w = WeaponInfoOf(type);
  return w ? w->releaseDelay() : 0;
}

// Returns null if there is no manager or it makes no weapon. The hold position is set after the
// parenting, because the reset that comes with it would otherwise wipe it out.
Weapon* Weapon::CreateWeapon(WeaponType type, engine::SceneObject& hand) {
  DuoZiDanManager* m = DuoZiDanManager::Instance();
  Weapon* w = m ? m->CreateWeapon(type) : nullptr;
  if (!w) return nullptr;
  engine::Transform& t = w->object().transform();
  TransformExtension::SetParentAndReset(t, &hand.transform());
  if (const WeaponInfo* info = WeaponInfoOf(type)) t.SetLocalPosition(info->holdPosition);
  return w;
}

// An aim line that is already set is kept; otherwise one is looked for among the children. Line
// and trail both start hidden, the line until ShowAimLine and the trail until Launch.
void Weapon::OnAwake() {
  body = GO->GetComponent<engine::Rigidbody>();
  if (!aimLine) aimLine = GO->GetComponentInChildren<DuoZiDanAimLine>(true);
  if (aimLine) aimLine->object().SetActive(false);
  if (trail) trail->SetActive(false);
}

void Weapon::ShowAimLine(engine::SceneObject* mid, engine::SceneObject* end, engine::SceneObject* endMoveTo,
                         float fly) {
  showTime = float(engine().clock().time());
  isShowAimLine = true;
  if (aimLine) aimLine->object().SetActive(true);
  midPos = mid;
  endPos = end;
  endMoveToPos = endMoveTo;
  isMoveEnd = endMoveTo != nullptr;
  flyTime = fly;
  // Drawing at once keeps the line from showing its previous shape until the next frame.
  Update();
}

// With no end object the line aims one unit straight ahead. A moving end slides evenly to its
// second place: with a flyTime of 2, it is a quarter of the way 0.5 s after the line appeared. A
// flyTime of 0 puts it at the second place from the start.
engine::Vec3 Weapon::AimEnd() const {
  const engine::Vec3 from = endPos ? endPos->transform().position() : Trans->position() + Trans->forward();
  if (!isMoveEnd || !endMoveToPos) return from;
  const float f = flyTime > 0 ? std::clamp((float(engine().clock().time()) - showTime) / flyTime, 0.0f, 1.0f) : 1;
  return from + (endMoveToPos->transform().position() - from) * f;
}

void Weapon::Update() {
  if (!isShowAimLine || !aimLine) return;
  if (Curved())
    aimLine->SetAimLine(AimEnd(), midPos->transform().position(), kCurvePoints);
  else
    aimLine->DrawLine(AimEnd());
}

void Weapon::HideAimLine() {
  isShowAimLine = false;
  if (aimLine) aimLine->object().SetActive(false);
}

void Weapon::Attack() {
  HideAimLine();
  Invoke([this] { Launch(); }, GetReleaseDelay(weaponType));
}

void Weapon::ShowTrail() {
  if (!trail) return;
  trail->SetActive(true);
  // Launch has already moved the object to the start of the line, so clearing here keeps a streak
  // from being drawn from the trail's earlier place.
  if (auto* r = trail->GetComponent<engine::TrailRenderer>()) r->Clear();
}

void Weapon::Launch() {
  if (!aimLine) return;
  DuoZiDanManager* m = DuoZiDanManager::Instance();
  // The object leaves the hand but keeps its place in the world; as a child of the hand it would
  // go on following the throwing arm.
  Trans->SetParent(m ? &m->object().transform() : nullptr, true);
  posInfo = aimLine->GetPosInfo(0);
  Trans->SetPosition(posInfo.pos);
  rotateTime = 0;
  // A period of 2 s gives 180 degrees per second; a period of 0 means no spin and avoids the
  // division.
  rotateSpeed = rotatePeriod != 0 ? 360 / rotatePeriod : 0;
  if (Curved())
    Trans->SetRotation(engine::math::LookRotation(posInfo.dir, aimLine->Normal() * float(normalSign)));
  else
    Trans->SetRotation(engine::math::LookRotation(posInfo.dir));
  ShowTrail();
  t = 0;
  isAttack = true;
}

void Weapon::FixedUpdate() {
  if (!isAttack || !aimLine) return;
  const float step = float(engine().clock().fixedDeltaTime());
  t += step;
  // The distance is worked out from the total time rather than added up step by step. At speed 10,
  // after 1 s, it is 10.5 with the lead-in.
  posInfo = aimLine->GetPosInfo(t * speed + kLeadIn);
  Trans->SetPosition(posInfo.pos);
  if (Curved()) {
    const engine::Quat look = engine::math::LookRotation(posInfo.dir, aimLine->Normal() * float(normalSign));
    // Turns only part of the way each step, about 8% for a step of 0.02 s, so the object swings
    // into the curve. On a straight line it keeps the rotation from Launch.
    Trans->SetRotation(engine::math::Slerp(Trans->rotation(), look, step * kTurnRate));
    const WeaponInfo* info = WeaponInfoOf(weaponType);
    if (info && info->spins && rotater) {
      rotateTime += step;
      rotater->transform().SetLocalEulerAngles(rotateAxis * (rotateTime * rotateSpeed));
    }
  }
  // The lead-in is not counted here: on a line of length 10 at speed 10, the object completes just
  // after 1.1 s, when it is drawn about 11.5 along. The flag is set before TryEnd so that this
  // weapon already counts as complete there, and it keeps the call from repeating while the object
  // flies on.
  if (!isComplete_ && speed * t > aimLine->TotalLen() + kPastEnd) {
    isComplete_ = true;
    if (DuoZiDanManager* m = DuoZiDanManager::Instance()) m->TryEnd();
  }
}

// speed has to be positive because completion waits for speed times t to pass the line's length,
// which would never happen at 0 or below.
void Weapon::Register(engine::TypeRegistry& registry) {
  registry.Register<Weapon>()
      .Needs<engine::Rigidbody>()
      .Field("weaponType", &Weapon::weaponType)
      .Field("aimLine", &Weapon::aimLine)
      .Field("trail", &Weapon::trail)
      .Field("rotater", &Weapon::rotater)
      .Field("speed", &Weapon::speed)
      .Positive()
      .Field("rotatePeriod", &Weapon::rotatePeriod)
      .Field("rotateAxis", &Weapon::rotateAxis)
      .Field("normalSign", &Weapon::normalSign)
      .Field("isShowAimLine", &Weapon::isShowAimLine)
      .Field("isAttack", &Weapon::isAttack);
}

}  // namespace lockup
