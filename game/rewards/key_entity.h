#pragma once
// The key that levels place for the player to pick up: it spins about the world's vertical axis.

#include "game/base/base_behaviour.h"

namespace engine {
class TypeRegistry;
}

namespace lockup {

class KeyEntity : public BaseBehaviour {
  LOCKUP_COMPONENT(KeyEntity)

 public:
  float rotateSpeed = 180;  // degrees per second

  static void Register(engine::TypeRegistry& registry);

 protected:
  void Update() override;
};

}  // namespace lockup
