#pragma once
// The guard's view on the floor: a flat fan built into its object's mesh filter, pointing along
// the object's forward axis.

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

  // Builds the fan into the mesh filter (again, after a change of the fields).
  void Build();

  static void Register(engine::TypeRegistry& registry);

 protected:
  void OnAwake() override;
};

}  // namespace lockup
