#pragma once
// The guard's view on the floor: a flat fan built into its object's mesh filter, pointing along
// the object's forward axis. It glows its alert colour while the guard it belongs to looks back.

#include "engine/core/math.h"
#include "game/base/base_behaviour.h"

namespace engine {
class TypeRegistry;
}

namespace lockup {

class YueYuViewCone : public BaseBehaviour {
  LOCKUP_COMPONENT(YueYuViewCone)

 public:
  float radius = 6;
  float angle = 60;  // degrees, in all
  int segments = 16;
  engine::Color color = engine::Color(1, 0.88f, 0.29f, 0.44f);
  engine::Color alertColor = engine::Color(1, 0.27f, 0.2f, 0.55f);
  float fade = 0.2f;  // seconds from one colour to the other

  // Builds the fan into the mesh filter (again, after a change of the fields).
  void Build();

  static void Register(engine::TypeRegistry& registry);

 protected:
  void OnAwake() override;
  void Update() override;

 private:
  float alert_ = 0;  // 0: its colour, 1: the alert colour
};

}  // namespace lockup
