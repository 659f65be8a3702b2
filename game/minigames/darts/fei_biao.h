#pragma once
// A thrown dart: it flies at a steady speed along a quadratic curve from where it starts, over a
// raised midpoint, to the scored point, facing along its path, and stays stuck where it lands.

#include <array>

#include "engine/core/math.h"
#include "game/base/base_behaviour.h"

namespace engine {
class TypeRegistry;
}

namespace lockup {

struct FeiBiaoPosInfo {
  engine::Vec3 pos{0};
  engine::Vec3 dir{0, 0, 1};
};

class FeiBiao : public BaseBehaviour {
  LOCKUP_COMPONENT(FeiBiao)

 public:
  static constexpr int kSegments = 32;

  float speed = 10;
  bool isFlying = false;
  float curDst = 0;
  std::array<engine::Vec3, kSegments + 1> poses{};
  std::array<engine::Vec3, kSegments> dir{};
  std::array<float, kSegments> lens{};
  FeiBiaoPosInfo posInfo;

  void StartFly(const engine::Vec3& midPos, const engine::Vec3& endPos);
  // Where the dart is after `distance` along its path.
  FeiBiaoPosInfo At(float distance) const;
  float PathLength() const;

  static void Register(engine::TypeRegistry& registry);

 protected:
  void Update() override;

 private:
  void CalcFlyCurve(const engine::Vec3& start, const engine::Vec3& mid, const engine::Vec3& end);
  void Place(const FeiBiaoPosInfo& at);
};

}  // namespace lockup
