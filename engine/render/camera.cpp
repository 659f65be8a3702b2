/*
 * Keeps the list of awake cameras and answers which one to use, then converts points between
 * world, viewport and screen space. Awake and OnDestroy maintain one shared list, which the static
 * lookups scan. World points go through the view and projection matrices to viewport coordinates
 * and then through the pixel rectangle to the screen; the way back works from the transform, field
 * of view and orthographic size. Drawing itself is handed to the engine's RenderSystem, and
 * nothing is drawn when there is none.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include "engine/content/field_traits.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/scene_object.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "engine/render/skinned_mesh_renderer.h"

namespace engine {

void ViewportRect::Reflect(StructFields<ViewportRect>& f) {
  f("x", &ViewportRect::x);
  f("y", &ViewportRect::y);
  f("width", &ViewportRect::width);
  f("height", &ViewportRect::height);
}

namespace {
std::vector<Camera*>& AwakeCameras() {
  // Built on first use. It holds plain pointers and owns no camera, so each entry has to be
  // removed before its camera is freed.
  static std::vector<Camera*> cameras;
  return cameras;
}
}  // namespace

void Camera::Awake() { AwakeCameras().push_back(this); }

void Camera::OnDestroy() { std::erase(AwakeCameras(), this); }

// The lowest instanceId wins rather than the list position, so the order in which cameras woke
// does not affect the answer.
Camera* Camera::main() {
  Camera* best = nullptr;
  for (Camera* c : AwakeCameras())
    if (c->isActiveAndEnabled() && c->object().CompareTag("MainCamera"))
      if (!best || c->instanceId() < best->instanceId()) best = c;
  return best;
}

// Unlike main(), this checks the object's active state but not the component's own enabled flag;
// cameras being destroyed are skipped.
Camera* Camera::Find(std::string_view objectName) {
  Camera* best = nullptr;
  for (Camera* c : AwakeCameras())
    if (!c->destroying() && c->object().activeInHierarchy() && c->object().name() == objectName)
      if (!best || c->instanceId() < best->instanceId()) best = c;
  return best;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  for (Camera* c : AwakeCameras())
    if (c->isActiveAndEnabled()) out.push_back(c);
  // std::sort is not stable, so the instanceId tie-break is what gives cameras of equal depth a
  // fixed order.
  std::sort(out.begin(), out.end(), [](Camera* a, Camera* b) {
    if (a->depth != b->depth) return a->depth < b->depth;
    return a->instanceId() < b->instanceId();
  });
  return out;
}

void Camera::SetTargetTexture(std::shared_ptr<RenderTexture> texture) {
  targetTexture.ptr = std::move(texture);
  // The path described the earlier asset, so it must not stay beside a texture set from code.
  targetTexture.path.clear();
}

int Camera::targetWidth() const {
  if (auto* t = target()) return t->width();
  // Without a current engine there is no Screen to ask; 1 keeps the size above zero.
  return Engine::HasCurrent() ? Engine::Current().Get<Screen>().width : 1;
}

int Camera::targetHeight() const {
  if (auto* t = target()) return t->height();
  return Engine::HasCurrent() ? Engine::Current().Get<Screen>().height : 1;
}

PixelRect Camera::pixelRect() const {
  float tw = float(targetWidth()), th = float(targetHeight());
  float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
  // Edges are clamped, not the width, so an overhanging rectangle is cut off: x 0.5 with width
  // 0.75 ends at 1, which is 400 pixels on an 800 pixel target.
  float x1 = std::clamp(rect.x + rect.width, 0.0f, 1.0f), y1 = std::clamp(rect.y + rect.height, 0.0f, 1.0f);
  return {std::round(x0 * tw), std::round(y0 * th), std::round((x1 - x0) * tw), std::round((y1 - y0) * th)};
}

float Camera::aspect() const {
  if (aspectOverride > 0) return aspectOverride;
  PixelRect r = pixelRect();
  // An empty rectangle gives 1 instead of dividing by zero.
  return r.height > 0 ? r.width / r.height : 1.0f;
}

void Camera::SetWorldToCameraMatrix(const Mat4& m) {
  view_ = m;
  hasView_ = true;
}

void Camera::SetProjectionMatrix(const Mat4& m) {
  proj_ = m;
  hasProj_ = true;
}

Mat4 Camera::worldToCameraMatrix() const {
  if (hasView_) return view_;
  const Transform& t = transform();
  // The scale is fixed at 1, so scaling the camera's object does not stretch the view.
  return glm::inverse(math::TRS(t.position(), t.rotation(), Vec3(1)));
}

Mat4 Camera::projectionMatrix() const {
  if (hasProj_) return proj_;
  // Keeps near above zero and far beyond near, as the projection divides by their difference: near
  // 0.3 with far 0.1 becomes far 0.301.
  float n = std::max(nearClipPlane, 1e-4f), f = std::max(farClipPlane, n + 1e-3f);
  if (orthographic) {
    float h = orthographicSize, w = h * aspect();
    return glm::orthoLH_NO(-w, w, -h, h, n, f);
  }
  return glm::perspectiveLH_NO(std::clamp(fieldOfView, 0.01f, 179.0f) * math::kDeg2Rad, aspect(), n, f);
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
  Vec4 view = worldToCameraMatrix() * Vec4(world, 1);
  Vec4 clip = projectionMatrix() * view;
  float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
  // z comes from view space, before projection, so it stays a distance in world units.
  return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

Vec3 Camera::ViewportToScreenPoint(const Vec3& v) const {
  PixelRect r = pixelRect();
  return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vec3 Camera::ScreenToViewportPoint(const Vec3& s) const {
  PixelRect r = pixelRect();
  return {r.width > 0 ? (s.x - r.x) / r.width : 0, r.height > 0 ? (s.y - r.y) / r.height : 0, s.z};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vec3 Camera::ViewportToWorldPoint(const Vec3& v) const {
  float nx = v.x * 2 - 1, ny = v.y * 2 - 1;
  Vec3 local;
  if (orthographic) {
    local = {nx * orthographicSize * aspect(), ny * orthographicSize, v.z};
  } else {
    float t = std::tan(std::clamp(fieldOfView, 0.01f, 179.0f) * math::kDeg2Rad * 0.5f);
    // Half the view height at depth z is z * t. With a 90 degree field of view t is 1, so viewport
    // (1, 0.5) at depth 10 and aspect 2 gives local (20, 0, 10).
    local = {nx * v.z * t * aspect(), ny * v.z * t, v.z};
  }
  const Transform& tr = transform();
  return tr.position() + tr.rotation() * local;
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Ray Camera::ViewportPointToRay(const Vec2& v) const {
  Vec3 nearPoint = ViewportToWorldPoint({v.x, v.y, nearClipPlane});
  Vec3 dir;
  if (orthographic) {
    dir = transform().forward();
  } else {
    // Measured at depth 1 rather than at the near plane, so the direction does not shrink to zero
    // when nearClipPlane is 0.
    dir = ViewportToWorldPoint({v.x, v.y, 1.0f}) - transform().position();
  }
  return {nearPoint, glm::normalize(dir)};
}

Ray Camera::ScreenPointToRay(const Vec2& screen) const {
  Vec3 v = ScreenToViewportPoint({screen.x, screen.y, 0});
  return ViewportPointToRay({v.x, v.y});
}

void Camera::Render() {
  if (auto* rs = engine().Find<RenderSystem>()) rs->RenderCamera(*this);
}

void Camera::RenderWithShader(std::shared_ptr<Shader> shader, const std::string& tag) {
  // A null shader means an ordinary render, and the tag is then ignored.
  if (!shader) return Render();
  if (auto* rs = engine().Find<RenderSystem>()) rs->RenderCamera(*this, shader.get(), tag);
}

void Camera::SetReplacementShader(std::shared_ptr<Shader> shader, const std::string& tag) {
  replacement_ = std::move(shader);
  replacementTag_ = tag;
}

void Camera::ResetReplacementShader() {
  replacement_.reset();
  replacementTag_.clear();
}

namespace {

// Widens [lo, hi] by the screen points of the box's corners in front of the camera.
bool AddToScreenBounds(const Camera& camera, const Bounds& b, Vec2& lo, Vec2& hi) {
  const Vec3 mn = b.min(), mx = b.max();
  bool any = false;
  for (int i = 0; i < 8; ++i) {
    // Each bit of i picks min or max on one axis: i = 5 takes max x, min y, max z.
    const Vec3 corner{i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z};
    const Vec3 p = camera.WorldToScreenPoint(corner);
    // In perspective, dividing by a negative w would mirror such a corner to the opposite side of
    // the screen.
    if (p.z <= 0) continue;  // behind the camera
    lo = glm::min(lo, Vec2(p));
    hi = glm::max(hi, Vec2(p));
    any = true;
  }
  return any;
}

bool ClipToView(const PixelRect& view, Vec2 lo, Vec2 hi, PixelRect& out) {
  lo = glm::max(lo, Vec2(view.x, view.y));
  hi = glm::min(hi, Vec2(view.x + view.width, view.y + view.height));
  // A box that only touches the view's edge has no area and counts as out of view; `out` is then
  // left untouched.
  if (hi.x <= lo.x || hi.y <= lo.y) return false;
  out = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  return true;
}

}  // namespace

bool Camera::ScreenBoundsOf(const SceneObject& root, PixelRect& out) const {
  if (!root.activeInHierarchy()) return false;
  // Starts inside out, so the first corner in front sets both ends.
  Vec2 lo(1e30f), hi(-1e30f);
  bool any = false;
  Bounds b;
  // AddToScreenBounds stands left of the ||, so it runs for each renderer with bounds; the other
  // way round, widening would stop after the first hit.
  auto add = [&](const auto& renderers) {
    for (const auto* r : renderers)
      if (r->enabled() && r->GetWorldBounds(b)) any = AddToScreenBounds(*this, b, lo, hi) || any;
  };
  add(root.GetComponentsInChildren<MeshRenderer>());
  add(root.GetComponentsInChildren<SkinnedMeshRenderer>());
  return any && ClipToView(pixelRect(), lo, hi, out);
}

bool Camera::ScreenBoundsOf(const Bounds& world, PixelRect& out) const {
  Vec2 lo(1e30f), hi(-1e30f);
  // The && keeps the inside-out starting values from reaching ClipToView when no corner is in
  // front.
  return AddToScreenBounds(*this, world, lo, hi) && ClipToView(pixelRect(), lo, hi, out);
}

}  // namespace engine
