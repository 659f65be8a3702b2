/*
 * Turns a launch velocity or a flat direction into points for a LineRenderer. SetAimLine samples a
 * ballistic arc and DrawLine a two-point marker; both write into the shared poses buffer and
 * finish in Draw, which copies the leading points to the renderer.
 */
#include "game/minigames/dodgeball/za_ren_aim_line.h"

#include <algorithm>

#include "engine/content/registry.h"
#include "engine/render/line_renderer.h"

namespace lockup {

engine::LineRenderer* ZaRenAimLine::Line() {
  if (!line_) line_ = GO->GetComponent<engine::LineRenderer>();
  return line_.get();
}

void ZaRenAimLine::SetAimLine(const engine::Vec3& v, int pointCount) {
  const int n = std::max(pointCount, 1);
  const engine::Vec3 vv = v * kVelocityScale;
  if (poses.size() != size_t(n + 1)) {
    poses.assign(size_t(n + 1), engine::Vec3(0));
    lens.assign(size_t(n), 0);
  }
  const engine::Vec3 p0 = transform().position();
  poses[0] = p0;
  // The flight time back to the launch height, with the upward speed at least kMinUpSpeed.
  dt = std::clamp(vv.y, kMinUpSpeed, 1000.0f) * -2 / gravity.y / float(n);
  lenSum = 0;
  for (int i = 1; i <= n; ++i) {
    // With vv.y at 9.81 and 32 steps the flight lasts 2 s, so dt is 0.0625 and the last sample
    // falls at t = 2.
    const float t = float(i) * dt;
    poses[size_t(i)] = p0 + vv * t + 0.5f * gravity * t * t;
    lens[size_t(i - 1)] = glm::length(poses[size_t(i)] - poses[size_t(i - 1)]);
    lenSum += lens[size_t(i - 1)];
  }
  // The tail follows the last segment's direction; a zero-length segment has none and would divide
  // by zero.
  if (lens[size_t(n - 1)] > 0) {
    poses[size_t(n)] += (poses[size_t(n)] - poses[size_t(n - 1)]) / lens[size_t(n - 1)] * kTailLength;
    lenSum += kTailLength;
  }
  Draw(n + 1);
}

void ZaRenAimLine::DrawLine(const engine::Vec3& dir) {
  if (poses.size() < 2) poses.resize(2, engine::Vec3(0));
  poses[0] = transform().position();
  poses[1] = poses[0] + engine::Vec3(dir.x, 0, dir.z) * kMarkerLength;
  Draw(2);
}

void ZaRenAimLine::Draw(int count) {
  engine::LineRenderer* line = Line();
  if (!line) return;
  line->useWorldSpace = true;
  // Only the first count points are copied, since poses may still hold a longer arc when DrawLine
  // wants two.
  line->positions.assign(poses.begin(), poses.begin() + count);
}

void ZaRenAimLine::Register(engine::TypeRegistry& registry) {
  registry.Register<ZaRenAimLine>()
      .Field("poses", &ZaRenAimLine::poses)
      .Field("lens", &ZaRenAimLine::lens)
      .Field("gravity", &ZaRenAimLine::gravity)
      .Field("dt", &ZaRenAimLine::dt)
      .Field("lenSum", &ZaRenAimLine::lenSum);
}

}  // namespace lockup
