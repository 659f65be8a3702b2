#pragma once
// The aim line: the flight of a piece launched from the line's own position, sampled as the
// physics step integrates it and drawn as a polyline that stops at the first thing it would
// strike (the piece's centre where its surface first touches); a bin struck by it is highlighted.

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "game/base/base_behaviour.h"

namespace engine {
class LineRenderer;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class LaJiTong;

class AimLine : public BaseBehaviour {
  LOCKUP_COMPONENT(AimLine)

 public:
  // The pieces lie on their own layer, which the line passes through (the piece in hand and
  // those already thrown).
  static constexpr int kPieceLayer = 10;
  static constexpr uint32_t kStrikes = ~(1u << kPieceLayer);

  std::vector<engine::Vec3> poses{engine::Vec3(0)};
  std::vector<float> lens;
  engine::Vec3 gravity{0, -9.81f, 0};
  float dirPara = 0.5f;
  float radius = 0;  // the piece's: its centre's line stops where its surface would strike (0: a ray)
  float dt = 0;
  float lenSum = 0;
  engine::Vec2 scale{1, 1};
  engine::Ref<LaJiTong> laJiTong;

  void SetAimLine(const engine::Vec3& v, int pointCount);
  void Clear();
  // The last point drawn: where the piece would first strike something.
  engine::Vec3 End() const { return poses.empty() ? engine::Vec3(0) : poses[size_t(count_ - 1)]; }
  int Count() const { return count_; }

  // Where a piece launched from p0 at velocity v is after t seconds, as the fixed physics step
  // integrates it (velocity first, then position).
  static engine::Vec3 Flight(const engine::Vec3& p0, const engine::Vec3& v, const engine::Vec3& gravity, float t);

  static void Register(engine::TypeRegistry& registry);

 private:
  engine::LineRenderer* Line();
  engine::Ref<engine::LineRenderer> line_;
  int count_ = 1;
};

}  // namespace lockup
