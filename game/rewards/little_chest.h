#pragma once
// One of the key chest's nine small chests; its controller opens the lid on the trigger "Open".

#include "engine/anim/animator.h"
#include "engine/core/ref.h"
#include "game/base/base_behaviour.h"

namespace engine {
class TypeRegistry;
}

namespace lockup {

class LittleChest : public BaseBehaviour {
  LOCKUP_COMPONENT(LittleChest)

 public:
  engine::Ref<engine::Animator> mAnima;

  // Takes the model's own controller when none is set, and shuts the lid again.
  void Init();
  void Open();

  static void Register(engine::TypeRegistry& registry);
};

}  // namespace lockup
