#pragma once
// The lucky chest's model: one big chest whose controller opens the lid on the trigger "Open".

#include "engine/anim/animator.h"
#include "engine/core/ref.h"
#include "game/base/base_behaviour.h"

namespace engine {
class TypeRegistry;
}

namespace lockup {

class BigChest : public BaseBehaviour {
  LOCKUP_COMPONENT(BigChest)

 public:
  static constexpr const char* kOpenTrigger = "Open";
  engine::Ref<engine::Animator> mAnima;

  // Takes the model's own controller when none is set, and shuts the lid again (a chest shown
  // on a later visit starts closed).
  void Init();
  void Open();

  static void Register(engine::TypeRegistry& registry);
};

// Shared by both chest models: find the animator, rewind it to its default state.
void InitChestAnimator(engine::Ref<engine::Animator>& anima, engine::SceneObject& self);

}  // namespace lockup
