/*
 * Turns point lists into flat ribbons that face the camera and submits them for drawing. Both
 * renderers pick a material, gather world-space points with a width and colour each, and have
 * BuildRibbon fill a temporary mesh for DrawMesh. The line takes its points from positions, while
 * the trail records its own. Advance has to run before Render in a frame, because Render measures
 * the age of points against the time Advance stored.
 */
#include "engine/render/line_renderer.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/render_system.h"

namespace engine {

namespace {
// Null, when there is neither an assigned material nor a render system to supply one, makes both
// renderers draw nothing.
const Material* LineMaterial(const Asset<Material>& m) {
  if (m.ptr) return m.ptr.get();
  if (!Engine::HasCurrent()) return nullptr;
  auto* rs = Engine::Current().Find<RenderSystem>();
  auto d = rs ? rs->DefaultMaterial(BuiltinShader::Line) : nullptr;
  return d.get();
}

bool CameraIsOrthographic(const RenderContext& ctx) {
  // The projection's w row is (0, 0, 0, 1) for orthographic cameras.
  return ctx.projection()[3][3] == 1.0f;
}
}  // namespace

// Point i gives vertices 2i and 2i + 1, half a width to either side, along the cross product of
// line and view directions. Three points make 2 segments, or 3 when looped, the last joining
// vertices 4 and 5 to 0 and 1.
void BuildRibbon(Mesh& mesh, const std::vector<Vec3>& points, const std::vector<float>& widths,
                 const std::vector<Color>& colors, const Vec3& cameraPosition, const Vec3& cameraForward,
                 bool orthographic, bool loop) {
  mesh.positions.clear();
  mesh.colors.clear();
  mesh.uvs.clear();
  mesh.normals.clear();
  mesh.indices.clear();
  mesh.dynamic = true;
  const size_t n = points.size();
  // This also keeps the divisor n - 1 below from being zero.
  if (n < 2) {
    mesh.MarkChanged();
    return;
  }
  Vec3 lastSide(0, 1, 0);
  for (size_t i = 0; i < n; ++i) {
    const Vec3& p = points[i];
    Vec3 prev = i > 0 ? points[i - 1] : (loop ? points[n - 1] : p);
    Vec3 next = i + 1 < n ? points[i + 1] : (loop ? points[0] : p);
    Vec3 tangent = next - prev;
    // The two neighbours can coincide, as where a line doubles back, so a single adjoining segment
    // gives the direction instead.
    if (glm::length(tangent) < 1e-6f) tangent = i + 1 < n ? points[i + 1] - p : p - points[i - 1];
    Vec3 toCamera = orthographic ? -cameraForward : cameraPosition - p;
    Vec3 side = glm::cross(tangent, toCamera);
    float len = glm::length(side);
    // A segment pointing straight at the camera has no sideways direction, so the previous point's
    // is reused.
    side = len > 1e-8f ? side / len : lastSide;
    lastSide = side;
    float w = i < widths.size() ? widths[i] : widths.empty() ? 0.1f : widths.back();
    Color c = i < colors.size() ? colors[i] : Color::White();
    float u = float(i) / float(n - 1);
    mesh.positions.push_back(p - side * (w * 0.5f));
    mesh.positions.push_back(p + side * (w * 0.5f));
    mesh.colors.insert(mesh.colors.end(), {c, c});
    mesh.uvs.push_back({u, 0});
    mesh.uvs.push_back({u, 1});
  }
  size_t segments = loop ? n : n - 1;
  for (size_t i = 0; i < segments; ++i) {
    uint32_t a = uint32_t(2 * i), b = uint32_t(2 * ((i + 1) % n));
    mesh.indices.insert(mesh.indices.end(), {a, a + 1, b + 1, a, b + 1, b});
  }
  mesh.MarkChanged();
}

void LineRenderer::SetPosition(int index, const Vec3& p) {
  if (index >= 0 && size_t(index) < positions.size()) positions[size_t(index)] = p;
}

Vec3 LineRenderer::GetPosition(int index) const {
  return index >= 0 && size_t(index) < positions.size() ? positions[size_t(index)] : Vec3(0);
}

float LineRenderer::WidthAt(float t) const {
  float w = widthCurve.empty() ? math::Lerp(startWidth, endWidth, t) : widthCurve.Evaluate(t);
  return w * widthMultiplier;
}

void LineRenderer::Render(RenderContext& ctx) {
  if (positions.size() < 2) return;
  const Material* mat = LineMaterial(material);
  if (!mat) return;
  // A copy, so that converting to world space leaves positions as they were set.
  std::vector<Vec3> world(positions);
  if (!useWorldSpace)
    for (Vec3& p : world) p = transform().TransformPoint(p);
  std::vector<float> widths(world.size());
  std::vector<Color> colors(world.size());
  for (size_t i = 0; i < world.size(); ++i) {
    // With 5 points, point 1 has t = 0.25; widths from 0.4 to 0 then give it 0.3 before the
    // multiplier.
    float t = float(i) / float(world.size() - 1);
    widths[i] = WidthAt(t);
    colors[i] = Lerp(startColor, endColor, t);
  }
  Mesh& mesh = ctx.TemporaryMesh();
  BuildRibbon(mesh, world, widths, colors, ctx.cameraPosition(), ctx.cameraForward(), CameraIsOrthographic(ctx), loop);
  DrawSettings s;
  s.sortingOrder = sortingOrder;
  s.castShadows = false;
  ctx.DrawMesh(mesh, *mat, Mat4(1.0f), s);
}

bool LineRenderer::GetWorldBounds(Bounds& out) const {
  if (positions.empty()) return false;
  Vec3 first = useWorldSpace ? positions[0] : transform().TransformPoint(positions[0]);
  out = {first, Vec3(0)};
  float w = std::max(startWidth, endWidth) * widthMultiplier;
  for (const Vec3& p : positions) out.Encapsulate(useWorldSpace ? p : transform().TransformPoint(p));
  out.extents += Vec3(w);
  return true;
}

// Without this, a trail enabled again elsewhere would stretch from its old place to the new one.
void TrailRenderer::OnEnable() { points_.clear(); }

void TrailRenderer::AdvanceFrame(const Clock& clock) { Advance(clock.time()); }

void TrailRenderer::Advance(double now) {
  now_ = now;
  // Expiry comes before the emitting check, so a stopped trail still shortens to nothing. With a
  // lifetime of 2, a point laid at 5 goes once now passes 7.
  std::erase_if(points_, [&](const Point& p) { return now - p.time > double(time); });
  if (!emitting) return;
  Vec3 here = transform().position();
  if (points_.empty() || glm::length(here - points_.back().position) >= minVertexDistance) points_.push_back({here, now});
}

void TrailRenderer::Render(RenderContext& ctx) {
  const Material* mat = LineMaterial(material);
  if (!mat || time <= 0) return;
  // Head first: the object's position (while emitting), then the points from newest to oldest.
  std::vector<Vec3> pts;
  std::vector<double> times;
  Vec3 here = transform().position();
  // Left out when the newest point lies on this very spot, since a doubled point adds a
  // zero-length segment.
  if (emitting && (points_.empty() || glm::length(here - points_.back().position) > 1e-5f)) {
    pts.push_back(here);
    times.push_back(now_);
  }
  for (auto it = points_.rbegin(); it != points_.rend(); ++it) {
    pts.push_back(it->position);
    times.push_back(it->time);
  }
  if (pts.size() < 2) return;
  std::vector<float> widths(pts.size());
  std::vector<Color> colors(pts.size());
  for (size_t i = 0; i < pts.size(); ++i) {
    // Age as a share of the lifetime: with time 2 and now 10, a point laid at 9.5 gets 0.25.
    float t = math::Clamp01(float((now_ - times[i]) / double(time)));
    float w = widthCurve.empty() ? math::Lerp(startWidth, endWidth, t) : widthCurve.Evaluate(t);
    widths[i] = w * widthMultiplier;
    colors[i] = Lerp(startColor, endColor, t);
  }
  Mesh& mesh = ctx.TemporaryMesh();
  BuildRibbon(mesh, pts, widths, colors, ctx.cameraPosition(), ctx.cameraForward(), CameraIsOrthographic(ctx), false);
  DrawSettings s;
  s.sortingOrder = sortingOrder;
  s.castShadows = false;
  ctx.DrawMesh(mesh, *mat, Mat4(1.0f), s);
}

bool TrailRenderer::GetWorldBounds(Bounds& out) const {
  // The object's position alone makes a box, so this succeeds even with no points.
  out = {transform().position(), Vec3(0)};
  for (const Point& p : points_) out.Encapsulate(p.position);
  out.extents += Vec3(std::max(startWidth, endWidth) * widthMultiplier);
  return true;
}

}  // namespace engine
