/*
 * Keeps one bus's passengers, door, swelling and burst. Init collects the prisoners already aboard
 * and freezes them; StopMove and ReadyForMove then switch their physics on and off around each
 * stop. StartGrow starts a timer that Update turns into a colour fade, and StopGrow halts it once
 * the door has closed. Explore instead throws the loose pieces and everyone in FanRens outwards
 * from one centre.
 */
#include "game/minigames/bus/qiu_che.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/content/registry.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/tween/tween.h"
#include "game/flow/global.h"
#include "game/services/audio_manager.h"
#include "game/services/platform.h"

namespace lockup {

namespace {
constexpr float kFlungDrag = 0.1f;
constexpr float kFlungAngularDrag = 1;
}  // namespace

void QiuChe::Init() {
  // Later calls do nothing, so the passenger list and colours are set up once and a repeat cannot
  // wipe them.
  if (hasInited) return;
  hasInited = true;
  hasStartGrow = false;
  anim = object().GetComponentInChildren<engine::Animator>(true);
  // The swelling animation is held at speed 0 until StartGrow gives it a speed.
  if (anim) anim->speed = 0;
  Paint(0);
  FanRens.clear();
  for (engine::Transform* child : transform().children())
    if (child->object().tag() == "FanRen") FanRens.push_back(&child->object());
  // Must follow the filling of FanRens, since it freezes only those listed.
  ReadyForMove();
}

// Blends both parts by t, from 0 for the start colours to 1 for the overfull ones. At 0.5 the
// default m1 green is halfway between 0.71 and 0.35, about 0.53. The second part starts from
// white, not from a field.
void QiuChe::Paint(float t) {
  if (m1)
    if (auto m = m1->sharedMaterial()) m->SetColor(engine::Lerp(m1s, m1e, t));
  if (m2)
    if (auto m = m2->sharedMaterial()) m->SetColor(engine::Lerp(engine::Color::White(), m2e, t));
}

void QiuChe::OpenDoor() {
  if (door) engine::Tweens::LocalMoveX(door->transform(), kDoorOpenX, kDoorTime).SetEase(engine::Ease::Linear);
}

// The swelling goes on while the door slides and stops when the tween completes, 0.3 seconds
// later; without a door it stops at once.
void QiuChe::CloseDoor() {
  if (!door) return StopGrow();
  engine::Tweens::LocalMoveX(door->transform(), kDoorClosedX, kDoorTime)
      .SetEase(engine::Ease::Linear)
      .OnComplete([self = engine::Ref<QiuChe>(this)] {
        if (self) self->StopGrow();
      });
}

void QiuChe::StartGrow() {
  // Repeated calls while swelling are ignored; otherwise each would set the fade back to its
  // beginning.
  if (hasStartGrow) return;
  hasStartGrow = true;
  if (anim) anim->speed = kGrowSpeed;
  startGrowTime = 0;
  Platform::VibrateWave(0);
  if (Global* g = Global::Instance()) g->StopVibrate(1);
}

// Leaves the colour where the fade had got to; only the animation, the timer and the vibration are
// stopped.
void QiuChe::StopGrow() {
  hasStartGrow = false;
  if (anim) anim->speed = 0;
  if (Global* g = Global::Instance()) g->StopVibrate(0.5f);
}

void QiuChe::Update() {
  // The limit is tested before time is added, so the frame that crosses it still paints. With
  // transTime 0.5 and frames of 0.2 seconds, t is 0.4, 0.8 and 1.2, and then the fade ends.
  if (!hasStartGrow || startGrowTime > transTime) return;
  startGrowTime += float(engine().clock().deltaTime());
  // A zero transTime goes straight to the end colours instead of dividing by zero.
  Paint(transTime > 0 ? startGrowTime / transTime : 1);
}

void QiuChe::Explore() {
  if (Global* g = Global::Instance()) g->StopVibrate(0.5f);
  AudioManager::PlayAudio("8_BaoZha");
  if (anim) anim->SetEnabled(false);
  if (back) back->SetActive(false);
  const engine::Vec3 center = explorePoint ? explorePoint->transform().position() : transform().position();
  for (auto& piece : explores) {
    if (!piece) continue;
    // Forces do not move a kinematic body, so this has to come before the impulse.
    piece->isKinematic = false;
    piece->useGravity = true;
    piece->angularDrag = 0;
    piece->AddExplosionForce(kPieceImpulse, center, ExploreRadius, 0, engine::ForceMode::Impulse);
  }
  // Passengers get the adjustable ExplorePower, while the pieces get the fixed kPieceImpulse;
  // centre and radius are shared.
  for (auto& p : FanRens)
    if (p) Fling(*p, center, ExplorePower, ExploreRadius);
}

// Static, so it also works for a prisoner who is not in this bus's list. The collider is optional,
// but without a Rigidbody nothing is thrown.
void QiuChe::Fling(engine::SceneObject& prisoner, const engine::Vec3& center, float power, float radius) {
  if (auto* c = prisoner.GetComponent<engine::Collider>()) {
    c->material = engine::PhysicMaterial{};
    c->sharedMaterial = {};
  }
  auto* rb = prisoner.GetComponent<engine::Rigidbody>();
  if (!rb) return;
  rb->isKinematic = false;
  rb->constraints = engine::RigidbodyConstraints{};
  rb->useGravity = true;
  rb->drag = kFlungDrag;
  rb->angularDrag = kFlungAngularDrag;
  rb->AddExplosionForce(power, center, radius, 0, engine::ForceMode::Impulse);
}

void QiuChe::SetFrozen(engine::SceneObject& prisoner, bool frozen) {
  if (auto* rb = prisoner.GetComponent<engine::Rigidbody>()) rb->isKinematic = frozen;
}

void QiuChe::SetPassengersFrozen(bool frozen) {
  for (auto& p : FanRens)
    if (p) SetFrozen(*p, frozen);
}

// Frees only those listed at this moment; AddFanRen does not touch the frozen state of anyone who
// boards later.
void QiuChe::StopMove() {
  IsStop = true;
  SetPassengersFrozen(false);
}

void QiuChe::ReadyForMove() {
  IsStop = false;
  SetPassengersFrozen(true);
}

void QiuChe::AddFanRen(engine::SceneObject& t) {
  // As a child of the bus, the prisoner is carried along when it drives.
  t.transform().SetParent(&transform(), true);
  // Adding the same prisoner twice keeps one entry, so Count stays right.
  if (!Holds(t)) FanRens.push_back(&t);
}

void QiuChe::RemoveFanRen(engine::SceneObject& t) {
  // Also drops entries whose object no longer exists, which Count would otherwise include. The
  // prisoner's parent is left unchanged.
  std::erase_if(FanRens, [&](const engine::Ref<engine::SceneObject>& r) { return !r || r.get() == &t; });
}

bool QiuChe::Holds(const engine::SceneObject& t) const {
  return std::any_of(FanRens.begin(), FanRens.end(), [&](const auto& r) { return r.get() == &t; });
}

void QiuChe::Register(engine::TypeRegistry& registry) {
  registry.Register<QiuChe>()
      .Field("explores", &QiuChe::explores)
      .Field("back", &QiuChe::back)
      .Field("door", &QiuChe::door)
      .Field("explorePoint", &QiuChe::explorePoint)
      .Field("anim", &QiuChe::anim)
      .Field("ExplorePower", &QiuChe::ExplorePower)
      .Field("ExploreRadius", &QiuChe::ExploreRadius)
      .Field("hasStartGrow", &QiuChe::hasStartGrow)
      .Field("startGrowTime", &QiuChe::startGrowTime)
      .Field("FanRens", &QiuChe::FanRens)
      .Field("IsStop", &QiuChe::IsStop)
      .Field("hasInited", &QiuChe::hasInited)
      .Field("m1", &QiuChe::m1)
      .Field("m2", &QiuChe::m2)
      .Field("transTime", &QiuChe::transTime)
      .Field("m1s", &QiuChe::m1s)
      .Field("m1e", &QiuChe::m1e)
      .Field("m2e", &QiuChe::m2e);
}

}  // namespace lockup
