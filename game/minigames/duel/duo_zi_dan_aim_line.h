#pragma once
// An aim line: a quadratic curve from this object's position through a control point to an end
// point, or a straight segment, sampled by distance along it. Its points are in world space and
// drawn by the line renderer on the same object.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "game/minigames/duel/pos_info.h"

namespace engine {
class LineRenderer;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class DuoZiDanAimLine : public engine::Component {
  LOCKUP_COMPONENT(DuoZiDanAimLine)

 public:
  // The plane through the start, control and end points.
  struct Plane {
    engine::Vec3 normal{0, 1, 0};
    float distance = 0;
  };

  engine::Ref<engine::LineRenderer> lineRenderer;  // found on first use
  std::vector<engine::Vec3> poses{engine::Vec3(0)};
  std::vector<engine::Vec3> dirs;  // unit direction of each segment
  std::vector<float> lens;         // length of each segment
  int i = 0;
  PosInfo posInfo;
  Plane p;

  // The length of the line up to its end point (the drawn line runs on past it).
  float TotalLen() const { return totalLen_; }
  engine::Vec3 Normal() const { return p.normal; }

  // A quadratic curve through midPos to endPos in pointCount segments; the last segment runs 6
  // units on past the end. The arrays are reused while the point count stays the same.
  void SetAimLine(const engine::Vec3& endPos, const engine::Vec3& midPos, int pointCount);
  // A straight line towards endPos, drawn 1.5 times as long.
  void DrawLine(const engine::Vec3& endPos);
  // The point `len` along the line; past its end the line goes on straight.
  PosInfo GetPosInfo(float len);

  static void Register(engine::TypeRegistry& registry);

 private:
  engine::LineRenderer* Line();
  void Show();
  float totalLen_ = 0;
};

}  // namespace lockup
