#pragma once
// A scene's lighting environment: ambient light, fog and sky colours. While enabled it sets the
// RenderSettings; when disabled (or its scene goes) the settings it replaced come back.

#include "engine/core/component.h"
#include "engine/render/render_system.h"

namespace engine {

class RenderEnvironment : public Component {
  LOCKUP_COMPONENT(RenderEnvironment)
 public:
  Color ambientLight = RenderSettings{}.ambientLight;
  bool fog = false;
  Color fogColor = RenderSettings{}.fogColor;
  float fogStartDistance = RenderSettings{}.fogStartDistance;
  float fogEndDistance = RenderSettings{}.fogEndDistance;
  Color skyTopColor = RenderSettings{}.skyTopColor;
  Color skyHorizonColor = RenderSettings{}.skyHorizonColor;
  Color skyBottomColor = RenderSettings{}.skyBottomColor;

  // Copies the fields to the settings (done on enable and every frame while enabled).
  void Apply();

 protected:
  void OnEnable() override;
  void Update() override { Apply(); }
  void OnDisable() override;

 private:
  RenderSettings saved_;
  bool savedValid_ = false;
};

}  // namespace engine
