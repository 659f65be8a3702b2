#pragma once
// The aim line: the flight of a ball launched from the line's own position, sampled under
// gravity and drawn as a polyline with a ring on the ground where the ball comes down, or a wide
// ground marker along the direction of a coming throw.

#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "game/base/base_behaviour.h"

namespace engine {
class LineRenderer;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class ZaRenAimLine : public BaseBehaviour {
  LOCKUP_COMPONENT(ZaRenAimLine)

 public:
  // The sampled velocity is a touch slower than the launch, so the arc reads as a promise, not a rail.
  static constexpr float kVelocityScale = 0.9876543f;
  static constexpr float kMinUpSpeed = 1.3f;
  static constexpr float kTailLength = 4;
  static constexpr float kMarkerLength = 64;
  static constexpr int kRingPoints = 24;

  // Level asset: the ground marker's and the landing ring's renderers (children of the line's
  // object, shown and hidden with it), the ground's height and the ring's radius.
  engine::Ref<engine::LineRenderer> marker, landRing;
  float groundHeight = 0;
  float ringRadius = 0.5f;

  std::vector<engine::Vec3> poses{engine::Vec3(0)};
  engine::Vec3 landPoint{0, 0, 0};  // where the arc drawn last meets the ground
  std::vector<float> lens;
  engine::Vec3 gravity{0, -9.81f, 0};
  float dt = 0;
  float lenSum = 0;

  // The arc of a ball launched at velocity v, in pointCount steps back to the launch height,
  // its last point carried on four units, and the ring where the flight meets the ground.
  void SetAimLine(const engine::Vec3& v, int pointCount);
  // A straight marker 64 units along dir flattened onto the ground plane, drawn on the ground.
  void DrawLine(const engine::Vec3& dir);

  static void Register(engine::TypeRegistry& registry);

 private:
  engine::LineRenderer* Line();
  void Draw(int count);
  engine::Ref<engine::LineRenderer> line_;
};

}  // namespace lockup
