#pragma once
// Keeps its object turned towards the player's eye about the vertical axis, leaving its other
// two angles as they are.

#include "engine/core/component.h"

namespace engine {
class TypeRegistry;
}

namespace lockup {

class LookAtPlayer : public engine::Component {
  LOCKUP_COMPONENT(LookAtPlayer)

 public:
  static void Register(engine::TypeRegistry& registry);

 protected:
  void Update() override;
};

}  // namespace lockup
