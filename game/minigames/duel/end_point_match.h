#pragma once
// Sits on an aim end point and follows the defender's head sideways, keeping its own height and
// its offset from where the head was when it first ran.

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class TypeRegistry;
}

namespace lockup {

class EndPointMatch : public engine::Component {
  LOCKUP_COMPONENT(EndPointMatch)

 public:
  engine::Vec3 startPos{0};
  engine::Vec3 offset{0};
  bool hasInited = false;

  void Init();
  static void Register(engine::TypeRegistry& registry);

 protected:
  void Update() override;
};

}  // namespace lockup
