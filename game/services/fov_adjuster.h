#pragma once
// Keeps the reference view's width on screens narrower than 9:16: with the reference scales of
// the device (Phone.XScale, Phone.YScale), a camera's vertical field of view is multiplied by
// XScale / YScale when YScale < XScale. The component does it once, when it starts; the outline's
// adjuster applies the same rule (PostOutlineAdjuster with isFitScale).

#include "engine/core/component.h"

namespace engine {
class Camera;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class FOVAdjuster : public engine::Component {
  LOCKUP_COMPONENT(FOVAdjuster)

 public:
  // The factor the field of view is multiplied by for the measured screen (1: left alone).
  static float Factor();
  // Multiplies the camera's field of view by Factor().
  static void Fit(engine::Camera& camera);
  static void Register(engine::TypeRegistry& registry);

 protected:
  void Start() override;
};

}  // namespace lockup
