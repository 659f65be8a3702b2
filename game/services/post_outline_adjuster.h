#pragma once
// Fits a camera's outline to the device when it starts: on screens narrower than the 720 x 1280
// reference it widens the field of view by FOVAdjuster's rule (when isFitScale), and where the
// device has stencil support it sets the camera's PostEffectOutline to 3 pixels per 1280 of
// screen height (to the nearest integer, halves to even) and enables it. Elsewhere the outline
// stays as the scene set it.

#include "engine/core/component.h"

namespace engine {
class TypeRegistry;
}

namespace lockup {

class PostOutlineAdjuster : public engine::Component {
  LOCKUP_COMPONENT(PostOutlineAdjuster)

 public:
  bool isFitScale = true;

  // The outline width for a screen of that height in pixels.
  static int OutlineWidth(int screenHeight);
  static void Register(engine::TypeRegistry& registry);

 protected:
  void Start() override;
};

}  // namespace lockup
