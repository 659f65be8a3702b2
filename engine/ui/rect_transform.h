#pragma once
// Rectangles of the interface. A RectTransform places its object inside the rectangle of its
// parent: anchors (fractions of the parent rectangle), a pivot (a fraction of its own), an anchored
// position (pivot from the anchor reference point) and a size delta (size beyond the anchor span).
// The canvas layout pass turns these into the object's Transform local position, so the
// Transform stays the one source of world placement; rotation and scale are the Transform's own.
//
//   {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
//    "anchoredPosition": [0, -40], "sizeDelta": [-80, 120]}

#include <array>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Camera;

// An axis-aligned rectangle: x, y is the bottom-left corner.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
  static Rect MinMax(Vec2 min, Vec2 max) { return {min.x, min.y, max.x - min.x, max.y - min.y}; }
  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 size() const { return {width, height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Edges count as inside.
  bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  bool Overlaps(const Rect& o) const { return o.x < xMax() && o.xMax() > x && o.y < yMax() && o.yMax() > y; }
  // The overlap of both (zero size when they do not overlap).
  Rect Intersect(const Rect& o) const;
  bool operator==(const Rect&) const = default;
};

enum class RectAxis { Horizontal, Vertical };
enum class RectEdge { Left, Right, Top, Bottom };

class RectTransform : public Component {
  LOCKUP_COMPONENT(RectTransform)
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};

  // Corner offsets from the anchors (lower-left, upper-right); setters keep the other corner.
  Vec2 offsetMin() const { return anchoredPosition - sizeDelta * pivot; }
  Vec2 offsetMax() const { return anchoredPosition + sizeDelta * (Vec2(1, 1) - pivot); }
  void SetOffsetMin(Vec2 v);
  void SetOffsetMax(Vec2 v);

  // Setters that re-place the object at once against its parent's last laid-out rectangle
  // (writing the fields directly takes effect at the next layout pass).
  void SetAnchoredPosition(Vec2 v);
  void SetSizeDelta(Vec2 v);
  void SetAnchors(Vec2 min, Vec2 max);
  void SetPivot(Vec2 v);
  // Makes the size along one axis `size`, whatever the anchors.
  void SetSizeWithCurrentAnchors(RectAxis axis, float size);
  // Anchors to one edge of the parent, `inset` in from it, `size` across.
  void SetInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size);

  // The rectangle in local space (origin at the pivot), as of the last layout.
  const Rect& rect() const { return rect_; }
  Vec2 size() const { return rect_.size(); }
  // The parent's rectangle this was laid out in, in the parent's local space.
  const Rect& parentRect() const { return parentRect_; }

  // Lays this rectangle out inside parentRect (the parent's local space) and writes the
  // transform's local x and y. Called by the layout pass; also the way to lay out by hand.
  void Layout(const Rect& parentRect);
  // Lays out now from the nearest parent chain (ForceUpdateRectTransforms).
  void ForceUpdate();

  // Corners in world space: bottom-left, top-left, top-right, bottom-right.
  std::array<Vec3, 4> GetWorldCorners() const;
  std::array<Vec3, 4> GetLocalCorners() const;
  // The local point of the rectangle at normalised coordinates (0,0 bottom-left, 1,1 top-right).
  Vec2 NormalizedToLocal(Vec2 normalized) const;

  // The nearest RectTransform above this one, or null.
  RectTransform* parentRectTransform() const;

 protected:
  // Coming into view: laid out at once against the parent's current rectangle (the layout
  // pass skips inactive objects, so the placement it had may be stale). Parents come alive
  // before their children, so a whole subtree shown at once is placed top down.
  void OnEnable() override;

 private:
  friend class UiSystem;
  // Root rectangles (canvases) are set by their canvas, not by a parent.
  void SetRootRect(const Rect& r) {
    rect_ = r;
    parentRect_ = r;
  }
  Rect rect_;
  Rect parentRect_;
};

// Conversions between screen points and rectangles. `camera` is the canvas camera, or null
// for screen-space overlay canvases (whose world space is screen pixels).
namespace RectTransformUtility {
Ray ScreenPointToRay(const Camera* camera, Vec2 screen);
Vec2 WorldToScreenPoint(const Camera* camera, const Vec3& world);
// The point of the rectangle's plane under the screen point, in its local space. False when
// the plane is seen edge-on or lies behind the camera.
bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screen, const Camera* camera, Vec2& local);
bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, Vec2 screen, const Camera* camera, Vec3& world);
bool RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screen, const Camera* camera);
}  // namespace RectTransformUtility

}  // namespace engine
