/*
 * Turns a throw into points for line renderers. A velocity becomes a sampled arc plus a landing
 * ring, and a direction becomes a flat ground marker. Both paths start at the component's own
 * position, write `poses` and finish through one copy step, and each empties the other's extra
 * renderer so the two displays don't mix.
 */
#include "game/minigames/dodgeball/za_ren_aim_line.h"

#include <algorithm>
#include <cmath>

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
    const float t = float(i) * dt;
    poses[size_t(i)] = p0 + vv * t + 0.5f * gravity * t * t;
    lens[size_t(i - 1)] = glm::length(poses[size_t(i)] - poses[size_t(i - 1)]);
    lenSum += lens[size_t(i - 1)];
  }
  // A zero-length last step has no direction to extend and would divide by zero. The tail counts
  // in lenSum but not in lens.
  if (lens[size_t(n - 1)] > 0) {
    poses[size_t(n)] += (poses[size_t(n)] - poses[size_t(n - 1)]) / lens[size_t(n - 1)] * kTailLength;
    lenSum += kTailLength;
  }
  Draw(n + 1);
  if (marker) marker->positions.clear();
  // Where the ball itself comes down: y(t) = p0.y + v.y t - g t^2 / 2 = groundHeight.
  const float g = -gravity.y, drop = p0.y - groundHeight;
  // The later root, on the way down, using unscaled v: v.y = 4.905 and drop = 1 give about 1.17 s.
  // The max keeps the root real when the flight never reaches groundHeight.
  const float land = g > 0 ? (v.y + std::sqrt(std::max(v.y * v.y + 2 * g * drop, 0.0f))) / g : 0;
  landPoint = {p0.x + v.x * land, groundHeight, p0.z + v.z * land};
  if (!landRing) return;
  landRing->useWorldSpace = true;
  landRing->loop = true;
  landRing->positions.resize(kRingPoints);
  for (int i = 0; i < kRingPoints; ++i) {
    const float a = 6.2831853f * float(i) / kRingPoints;
    landRing->positions[size_t(i)] = landPoint + engine::Vec3(std::cos(a), 0, std::sin(a)) * ringRadius;
  }
}

void ZaRenAimLine::DrawLine(const engine::Vec3& dir) {
  if (poses.size() < 2) poses.resize(2, engine::Vec3(0));
  poses[0] = transform().position();
  poses[1] = poses[0] + engine::Vec3(dir.x, 0, dir.z) * kMarkerLength;
  if (landRing) landRing->positions.clear();
  if (!marker) return Draw(2);
  Draw(0);
  marker->useWorldSpace = true;
  marker->positions = {poses[0], poses[1]};
  for (engine::Vec3& p : marker->positions) p.y = groundHeight;
}

// count must not exceed poses.size(); zero empties the line.
void ZaRenAimLine::Draw(int count) {
  engine::LineRenderer* line = Line();
  if (!line) return;
  line->useWorldSpace = true;
  line->positions.assign(poses.begin(), poses.begin() + count);
}

void ZaRenAimLine::Register(engine::TypeRegistry& registry) {
  registry.Register<ZaRenAimLine>()
      .Field("poses", &ZaRenAimLine::poses)
      .Field("lens", &ZaRenAimLine::lens)
      .Field("gravity", &ZaRenAimLine::gravity)
      .Field("dt", &ZaRenAimLine::dt)
      .Field("lenSum", &ZaRenAimLine::lenSum)
      .Field("marker", &ZaRenAimLine::marker)
      .Field("landRing", &ZaRenAimLine::landRing)
      .Field("groundHeight", &ZaRenAimLine::groundHeight)
      .Field("ringRadius", &ZaRenAimLine::ringRadius);
}

}  // namespace lockup
