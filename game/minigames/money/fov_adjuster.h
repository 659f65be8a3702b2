#pragma once
// Keeps the view's width on screens narrower than the 9:16 reference: widens the camera's
// vertical field of view once, when it starts.

#include "engine/core/component.h"

namespace engine {
class TypeRegistry;
}

namespace lockup {

class FOVAdjuster : public engine::Component {
  LOCKUP_COMPONENT(FOVAdjuster)

 public:
  // The factor the field of view is multiplied by for the measured screen (1: left alone).
  static float Factor();
  static void Register(engine::TypeRegistry& registry);

 protected:
  void Start() override;
};

}  // namespace lockup
