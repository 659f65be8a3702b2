/*
 * Computes where interface rectangles lie and converts screen points to positions on them. Layout
 * is the centre: it takes the parent's rectangle, works out this one, stores both and moves the
 * Transform. The setters change the fields and call it again with the stored parent rectangle,
 * while OnEnable and ForceUpdate fetch a current one from the parent. Layout does not touch
 * children, so parents have to be laid out first. The screen helpers read the last result and do
 * not refresh it.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"

namespace engine {

// Each axis is clamped by itself. For spans 0 to 10 and 20 to 30, x0 is 20 and x1 would be 10, so
// x1 is raised to 20 and the width is 0, not negative.
Rect Rect::Intersect(const Rect& o) const {
  float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
  float x1 = std::min(xMax(), o.xMax()), y1 = std::min(yMax(), o.yMax());
  if (x1 < x0) x1 = x0;
  if (y1 < y0) y1 = y0;
  return {x0, y0, x1 - x0, y1 - y0};
}

void RectTransform::SetOffsetMin(Vec2 v) {
  // The opposite corner is read first, since it depends on the fields changed next. With pivot
  // 0.5, size 100 and position 0 it is 50; moving the lower corner to -30 gives size 80 and
  // position 10, and the upper corner is still 10 + 40 = 50.
  Vec2 max = offsetMax();
  sizeDelta = max - v;
  anchoredPosition = v + sizeDelta * pivot;
  Layout(parentRect_);
}

void RectTransform::SetOffsetMax(Vec2 v) {
  Vec2 min = offsetMin();
  sizeDelta = v - min;
  anchoredPosition = min + sizeDelta * pivot;
  Layout(parentRect_);
}

void RectTransform::SetAnchoredPosition(Vec2 v) {
  anchoredPosition = v;
  Layout(parentRect_);
}

void RectTransform::SetSizeDelta(Vec2 v) {
  sizeDelta = v;
  Layout(parentRect_);
}

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
  anchorMin = min;
  anchorMax = max;
  Layout(parentRect_);
}

void RectTransform::SetPivot(Vec2 v) {
  // The anchored position is kept, so the rectangle itself shifts: at size 100, going from pivot
  // 0.5 to 0 moves its left edge from 50 before the anchor point to right on it.
  pivot = v;
  Layout(parentRect_);
}

void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size) {
  int i = axis == RectAxis::Horizontal ? 0 : 1;
  // Layout adds the anchor span back, so it is taken off here. In a parent 800 wide with anchors 0
  // and 1, a size of 300 needs a delta of -500.
  sizeDelta[i] = size - parentRect_.size()[i] * (anchorMax[i] - anchorMin[i]);
  Layout(parentRect_);
}

void RectTransform::SetInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size) {
  int i = (edge == RectEdge::Top || edge == RectEdge::Bottom) ? 1 : 0;
  bool end = edge == RectEdge::Top || edge == RectEdge::Right;
  anchorMin[i] = anchorMax[i] = end ? 1.0f : 0.0f;
  sizeDelta[i] = size;
  // The position is that of the pivot, measured from the chosen edge. For Right with inset 10,
  // size 100 and pivot 0.5 it is -60, which puts the right side at -10. The other axis keeps its
  // values.
  anchoredPosition[i] = end ? -inset - size * (1 - pivot[i]) : inset + size * pivot[i];
  Layout(parentRect_);
}

void RectTransform::Layout(const Rect& parent) {
  // Remembered for the setters. Example on one axis: parent 0 to 800, anchors 0 and 1, pivot 0.5,
  // position 0, delta -80. The low side is 40, the size 720, the pivot lands at 400, and the local
  // rectangle starts at -360.
  parentRect_ = parent;
  Vec2 anchorLow = parent.min() + parent.size() * anchorMin;
  Vec2 anchorHigh = parent.min() + parent.size() * anchorMax;
  Vec2 min = anchorLow + offsetMin();
  Vec2 size = anchorHigh + offsetMax() - min;
  Vec2 at = min + size * pivot;
  rect_ = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  Transform& t = transform();
  const Vec3& p = t.localPosition();
  // Only real moves touch the transform, so its change stamp means something.
  if (p.x != at.x || p.y != at.y) t.SetLocalPosition({at.x, at.y, p.z});
}

void RectTransform::OnEnable() {
  Transform* parent = transform().parent();
  if (!parent || object().GetComponent<Canvas>()) return;  // canvases are placed by the layout pass
  RectTransform* up = parent->object().GetComponent<RectTransform>();
  // Under a parent without a RectTransform the rectangle is empty, so all anchors fall on the
  // parent's origin and the size is just sizeDelta.
  Layout(up ? up->rect() : Rect());
}

void RectTransform::ForceUpdate() {
  // The chain runs from this one up to the topmost. The loop below goes back down, as each Layout
  // needs the rectangle its parent has just received; with no parent it does not run.
  std::vector<RectTransform*> chain{this};
  while (RectTransform* up = chain.back()->parentRectTransform()) chain.push_back(up);
  // The topmost keeps its placement (a canvas sets its own); the rest follow from it.
  for (size_t i = chain.size() - 1; i-- > 0;) chain[i]->Layout(chain[i + 1]->rect());
}

std::array<Vec3, 4> RectTransform::GetLocalCorners() const {
  const Rect& r = rect_;
  return {Vec3(r.xMin(), r.yMin(), 0), Vec3(r.xMin(), r.yMax(), 0), Vec3(r.xMax(), r.yMax(), 0),
          Vec3(r.xMax(), r.yMin(), 0)};
}

std::array<Vec3, 4> RectTransform::GetWorldCorners() const {
  auto c = GetLocalCorners();
  const Mat4& m = transform().localToWorld();
  for (auto& p : c) p = Vec3(m * Vec4(p, 1));
  return c;
}

Vec2 RectTransform::NormalizedToLocal(Vec2 n) const { return rect_.min() + rect_.size() * n; }

RectTransform* RectTransform::parentRectTransform() const {
  Transform* p = transform().parent();
  // Null when the parent object has no RectTransform, which also ends the chain in ForceUpdate.
  return p ? p->object().GetComponent<RectTransform>() : nullptr;
}

namespace RectTransformUtility {

// Overlay canvases live in screen pixels at z = 0, seen from -z.
Ray ScreenPointToRay(const Camera* camera, Vec2 screen) {
  if (camera) return camera->ScreenPointToRay(screen);
  return Ray{{screen.x, screen.y, -10000.0f}, {0, 0, 1}};
}

Vec2 WorldToScreenPoint(const Camera* camera, const Vec3& world) {
  if (camera) {
    Vec3 s = camera->WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  return {world.x, world.y};
}

bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vec2 screen, const Camera* camera, Vec3& world) {
  Ray ray = ScreenPointToRay(camera, screen);
  const Transform& t = rect.transform();
  // Intersects the ray with the rectangle's endless plane; the borders are not tested here. A ray
  // almost parallel to the plane is refused before the division, and a negative distance means the
  // plane is behind the origin. On false, world is left unset.
  Vec3 normal = t.rotation() * math::kForward;
  float facing = glm::dot(normal, ray.direction);
  if (std::abs(facing) < 1e-6f) return false;
  float distance = glm::dot(normal, t.position() - ray.origin) / facing;
  if (distance < 0) return false;
  world = ray.GetPoint(distance);
  return true;
}

bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screen, const Camera* camera, Vec2& local) {
  Vec3 world;
  if (!ScreenPointToWorldPointInRectangle(rect, screen, camera, world)) return false;
  Vec3 p = rect.transform().InverseTransformPoint(world);
  local = {p.x, p.y};
  return true;
}

bool RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screen, const Camera* camera) {
  Vec2 local;
  // The order matters: local has a value only when the first call succeeds.
  return ScreenPointToLocalPointInRectangle(rect, screen, camera, local) && rect.rect().Contains(local);
}

}  // namespace RectTransformUtility
}  // namespace engine
