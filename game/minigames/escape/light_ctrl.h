#pragma once
// A lamp of the escape's corridors: its own animation starts over every 10 s, the first time 5 s in.

#include "engine/core/ref.h"
#include "game/base/base_behaviour.h"

namespace engine {
class Animator;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class LightCtrl : public BaseBehaviour {
  LOCKUP_COMPONENT(LightCtrl)

 public:
  static constexpr float kFirst = 5, kEvery = 10;
  engine::Ref<engine::Animator> anim;

  static void Register(engine::TypeRegistry& registry);

 protected:
  void OnAwake() override;
  void Start() override;
};

}  // namespace lockup
