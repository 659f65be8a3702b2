/*
 * Turns the aim's path by a jump every period and turns a spot on the board into points. The jump
 * rotates the animator's parent, so the animation plays on inside the turned frame. GetScore
 * flattens the aim point onto the board and passes it to ScoreAt, which looks at the radius and,
 * outside the bulls, at the angle too.
 */
#include "game/minigames/darts/fei_biao_pan.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/content/registry.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"

namespace lockup {

void FeiBiaoPan::OnAwake() {
  if (!anim) anim = GO->GetComponentInChildren<engine::Animator>();
  animTime = engine().clock().time() + period;
  Jump();
}

void FeiBiaoPan::Update() {
  if (engine().clock().time() > animTime) {
    // Adding the period to the due time, not to the present time, keeps a late frame from shifting
    // the beat.
    animTime += period;
    Jump();
  }
}

void FeiBiaoPan::Jump() {
  engine::Animator* a = anim.get();
  engine::Transform* parent = a ? a->transform().parent() : nullptr;
  if (!parent) return;
  // The turns add up: 162 degrees, then 324, then 126 (486 less a full circle).
  parent->SetLocalRotation(parent->localRotation() * engine::math::Euler({0, 162, 0}));
}

engine::Vec3 FeiBiaoPan::AimPoint() const {
  return anim ? anim->transform().position() : engine::Vec3(0);
}

engine::Vec3 FeiBiaoPan::SegmentPoint(int k, float r) const {
  if (!center) return engine::Vec3(0);
  const float theta = glm::radians(18.0f * float(k));
  const engine::Transform& c = center->transform();
  const engine::Vec3 along = c.TransformDirection({-std::sin(theta), std::cos(theta), 0});
  return c.position() + along * r;
}

int FeiBiaoPan::SegmentIndex(float theta) {
  // 27 degrees gives 1.5 and so segment 2, while 9 gives 0.5 and so 0; 355 rounds to 20, which the
  // remainder brings back to 0.
  int k = int(std::nearbyint(theta / 18));  // the default rounding: halfway to even
  return k % 20;
}

int FeiBiaoPan::ScoreAt(float x, float y, float r) {
  if (r < DST1) return 50;
  if (r < DST2) return 25;
  // Zero is at the top and the angle grows towards -x: the point (-1, 0) gives 90 degrees, segment
  // 5, value 6.
  float theta = glm::degrees(std::atan2(-x, y));
  if (theta < 0) theta += 360;
  const int value = kRing[SegmentIndex(theta)];
  if (r >= DST3 && r <= DST4) return 3 * value;
  if (r >= DST5 && r <= DST6) return 2 * value;
  if (r > DST6) return 0;
  return value;
}

int FeiBiaoPan::GetScore() const {
  if (!center) return 0;
  const engine::Transform& c = center->transform();
  engine::Vec3 local = c.InverseTransformPoint(AimPoint());
  local.z = 0;
  // Measured back in world space, because the DST radii are world units whatever the centre's
  // scale.
  const float r = glm::length(c.TransformPoint(local) - c.position());
  return ScoreAt(local.x, local.y, r);
}

void FeiBiaoPan::ShowWinEffect() {
  if (winEffect) winEffect->SetActive(true);
}

void FeiBiaoPan::Register(engine::TypeRegistry& registry) {
  registry.Register<FeiBiaoPan>()
      .Field("center", &FeiBiaoPan::center)
      .Field("period", &FeiBiaoPan::period)
      .Field("winEffect", &FeiBiaoPan::winEffect)
      .Field("anim", &FeiBiaoPan::anim)
      .Field("animTime", &FeiBiaoPan::animTime);
}

}  // namespace lockup
