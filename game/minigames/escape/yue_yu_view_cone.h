#pragma once
// The guard's view on the floor. The fan itself is the engine::FieldOfVisionRenderer on the same
// object (it stops at what stands on the obstacle layer); this tints it with its colour, and
// fades to the alert colour while the guard it belongs to looks back.

#include "engine/core/math.h"
#include "game/base/base_behaviour.h"

namespace engine {
class FieldOfVisionRenderer;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class YueYuViewCone : public BaseBehaviour {
  LOCKUP_COMPONENT(YueYuViewCone)

 public:
  engine::Color color = engine::Color(1, 0.88f, 0.29f, 0.44f);
  engine::Color alertColor = engine::Color(1, 0.27f, 0.2f, 0.55f);
  float fade = 0.2f;  // seconds from one colour to the other

  // The fan it tints; null when the object has none.
  engine::FieldOfVisionRenderer* fan() const;

  static void Register(engine::TypeRegistry& registry);

 protected:
  void OnAwake() override;
  void Update() override;

 private:
  float alert_ = 0;  // 0: its colour, 1: the alert colour
};

}  // namespace lockup
