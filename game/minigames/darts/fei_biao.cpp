/*
 * Flies a dart along a curve cut into short straight pieces. StartFly samples the curve into
 * poses, lens and dir; Update then adds speed times frame time to curDst and places the dart where
 * At finds that distance. PathLength and At read only the stored pieces, so the sampling has to
 * come first.
 */
#include "game/minigames/darts/fei_biao.h"

#include "engine/content/registry.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "game/services/audio_manager.h"
#include "game/services/platform.h"

namespace lockup {

void FeiBiao::StartFly(const engine::Vec3& midPos, const engine::Vec3& endPos) {
  AudioManager::PlayAudio("11_FeiBiaoTouChu");
  // The hit's sound and vibration run on their own 0.5 s timer, apart from the landing in Update:
  // at speed 10 the two meet on a path 5 units long.
  Invoke(
      [] {
        AudioManager::PlayAudio("12_FeiBiaoJiZhong");
        Platform::Vibrate(50, 20);
      },
      0.5f);
  CalcFlyCurve(transform().position(), midPos, endPos);
  isFlying = true;
  curDst = 0;
  Place(At(0));
}

void FeiBiao::CalcFlyCurve(const engine::Vec3& s, const engine::Vec3& m, const engine::Vec3& e) {
  for (int i = 0; i <= kSegments; ++i) {
    const float t = float(i) / kSegments;
    poses[size_t(i)] = (1 - t) * (1 - t) * s + 2 * t * (1 - t) * m + t * t * e;
  }
  for (int i = 0; i < kSegments; ++i) {
    const engine::Vec3 d = poses[size_t(i + 1)] - poses[size_t(i)];
    lens[size_t(i)] = glm::length(d);
    // A piece of no length gets +z, which avoids a division by zero.
    dir[size_t(i)] = lens[size_t(i)] > 0 ? d / lens[size_t(i)] : engine::Vec3(0, 0, 1);
  }
}

float FeiBiao::PathLength() const {
  float sum = 0;
  for (float l : lens) sum += l;
  return sum;
}

FeiBiaoPosInfo FeiBiao::At(float d) const {
  for (int i = 0; i < kSegments; ++i) {
    const float len = lens[size_t(i)];
    // d is what is left after the pieces already passed: with lengths 0.2 and 0.3, a distance of
    // 0.35 leaves 0.15 in the second, so f is 0.5.
    if (d <= len && len > 0) {
      const float f = d / len;
      const engine::Vec3 next = i + 1 < kSegments ? dir[size_t(i + 1)] : dir[size_t(i)];
      const engine::Vec3 facing = i + 1 < kSegments ? glm::mix(dir[size_t(i)], next, f) : dir[size_t(i)];
      return {glm::mix(poses[size_t(i)], poses[size_t(i + 1)], f), facing};
    }
    d -= len;
  }
  return {poses[kSegments], dir[kSegments - 1]};
}

void FeiBiao::Update() {
  if (!isFlying) return;
  curDst += speed * engine().clock().deltaTime();
  if (curDst >= PathLength()) {
    isFlying = false;
    // Snapping to the last pose keeps a long frame from carrying the dart past its end.
    Place({poses[kSegments], dir[kSegments - 1]});
    return;
  }
  Place(At(curDst));
}

void FeiBiao::Place(const FeiBiaoPosInfo& at) {
  posInfo = at;
  transform().SetPosition(at.pos);
  if (glm::length(at.dir) > 1e-5f) transform().SetRotation(engine::math::LookRotation(glm::normalize(at.dir), engine::math::kUp));
}

void FeiBiao::Register(engine::TypeRegistry& registry) {
  registry.Register<FeiBiao>()
      .Field("speed", &FeiBiao::speed)
      .Field("isFlying", &FeiBiao::isFlying)
      .Field("curDst", &FeiBiao::curDst);
}

}  // namespace lockup
