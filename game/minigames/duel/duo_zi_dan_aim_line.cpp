/*
 * Builds a path as world-space points with a direction and a length per segment, and turns a
 * distance along it into a position and direction. SetAimLine makes a curve and DrawLine a single
 * segment; both start at this object's current position, so they must be called again if it moves.
 * Each resizes the arrays only when the point count differs, then passes the points to the
 * renderer through Show. GetPosInfo reads the same arrays.
 */
#include "game/minigames/duel/duo_zi_dan_aim_line.h"

#include <glm/geometric.hpp>

#include "engine/content/registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/line_renderer.h"

namespace lockup {

namespace {
constexpr float kCurveRunOn = 6;    // units the curve's last segment runs past its end
constexpr float kStraightDraw = 1.5f;  // a straight line is drawn this much of its length

engine::Vec3 Unit(const engine::Vec3& v) {
  const float l = glm::length(v);
  return l > 1e-6f ? v / l : engine::Vec3(0, 0, 1);
}
}  // namespace

engine::LineRenderer* DuoZiDanAimLine::Line() {
  if (!lineRenderer) lineRenderer = object().GetComponent<engine::LineRenderer>();
  return lineRenderer.get();
}

void DuoZiDanAimLine::Show() {
  if (engine::LineRenderer* line = Line()) {
    line->useWorldSpace = true;
    line->positions = poses;
  }
}

void DuoZiDanAimLine::SetAimLine(const engine::Vec3& endPos, const engine::Vec3& midPos, int pointCount) {
  if (pointCount < 1) pointCount = 1;
  const size_t n = size_t(pointCount);
  if (poses.size() != n + 1) {
    poses.assign(n + 1, engine::Vec3(0));
    dirs.assign(n, engine::Vec3(0));
    lens.assign(n, 0);
  }
  const engine::Vec3 p0 = object().transform().position();
  const engine::Vec3& p1 = midPos;
  const engine::Vec3& p2 = endPos;
  poses[0] = p0;
  totalLen_ = 0;
  for (i = 1; i <= pointCount; ++i) {
    const float b = float(i) / float(pointCount);
    // midPos bends the curve without lying on it: halfway, the point is 0.25 p0 + 0.5 p1 + 0.25
    // p2.
    poses[size_t(i)] = (1 - b) * (1 - b) * p0 + 2 * b * (1 - b) * p1 + b * b * p2;
    const engine::Vec3 d = poses[size_t(i)] - poses[size_t(i - 1)];
    lens[size_t(i - 1)] = glm::length(d);
    // Two samples at the same place have no direction of their own, so the segment takes the one
    // from start to end.
    dirs[size_t(i - 1)] = lens[size_t(i - 1)] > 1e-6f ? d / lens[size_t(i - 1)] : Unit(p2 - p0);
    totalLen_ += lens[size_t(i - 1)];
  }
  // The run-on comes after the lengths are summed, so TotalLen still stops at endPos.
  lens[n - 1] += kCurveRunOn;
  poses[n] += dirs[n - 1] * kCurveRunOn;
  Show();
  const engine::Vec3 cross = glm::cross(p1 - p0, p2 - p0);
  // Points in a straight line span no plane, so the normal falls back to straight up.
  p.normal = glm::length(cross) > 1e-6f ? glm::normalize(cross) : engine::Vec3(0, 1, 0);
  p.distance = -glm::dot(p.normal, p0);
}

void DuoZiDanAimLine::DrawLine(const engine::Vec3& endPos) {
  // A line that was curved before gets its own two points, not the curve's stale segments.
  if (poses.size() != 2) {
    poses.assign(2, engine::Vec3(0));
    dirs.assign(1, engine::Vec3(0));
    lens.assign(1, 0);
  }
  const engine::Vec3 p0 = object().transform().position();
  // With endPos 10 units away, TotalLen is 10 while the drawn segment is 15 long.
  totalLen_ = glm::length(endPos - p0);
  poses[0] = p0;
  poses[1] = p0 + (endPos - p0) * kStraightDraw;
  dirs[0] = Unit(endPos - p0);
  lens[0] = glm::length(poses[1] - poses[0]);
  Show();
}

// Subtracts whole segments until the rest fits in one. With lengths 2 and 3, a len of 4 lies 2
// units into the second segment, and a len of 7 lies 2 units past the last point.
PosInfo DuoZiDanAimLine::GetPosInfo(float len) {
  const size_t segments = std::min(lens.size(), poses.size() > 0 ? poses.size() - 1 : 0);
  for (size_t k = 0; k < segments; ++k) {
    if (len <= lens[k]) {
      posInfo.pos = poses[k] + Unit(poses[k + 1] - poses[k]) * len;
      posInfo.dir = dirs[k];
      return posInfo;
    }
    len -= lens[k];
  }
  if (segments == 0) {
    posInfo.pos = poses.empty() ? object().transform().position() : poses[0];
    // With no segment there is no direction to give, so dir keeps its previous value.
    return posInfo;
  }
  posInfo.pos = poses[segments] + Unit(poses[segments] - poses[segments - 1]) * len;
  posInfo.dir = dirs[segments - 1];
  return posInfo;
}

void DuoZiDanAimLine::Register(engine::TypeRegistry& registry) {
  registry.Register<DuoZiDanAimLine>()
      .Field("lineRenderer", &DuoZiDanAimLine::lineRenderer)
      .Field("poses", &DuoZiDanAimLine::poses)
      .Field("dirs", &DuoZiDanAimLine::dirs)
      .Field("lens", &DuoZiDanAimLine::lens);
}

}  // namespace lockup
