#pragma once
// A flicker of the escape's lamps: its particle effect plays now and again every 10 s (from 5 s
// in) with its colour over lifetime switched on, switched off again 0.75 s after each.

#include "engine/core/ref.h"
#include "game/base/base_behaviour.h"

namespace engine {
class ParticleSystem;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class LightEffect : public BaseBehaviour {
  LOCKUP_COMPONENT(LightEffect)

 public:
  static constexpr float kFirst = 5, kColourOff = 5.75f, kEvery = 10;
  engine::Ref<engine::ParticleSystem> ps;

  static void Register(engine::TypeRegistry& registry);

 protected:
  void OnAwake() override;
  void Start() override;
};

}  // namespace lockup
