/*
 * Widens a camera's field of view when the component starts, by the ratio Factor derives from the
 * measured screen scales.
 */
#include "game/services/fov_adjuster.h"

#include "engine/content/registry.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "game/services/phone.h"

namespace lockup {

float FOVAdjuster::Factor() {
  Phone::Init();
  return Phone::YScale < Phone::XScale ? Phone::XScale / Phone::YScale : 1;
}

// Repeated calls compound: at a factor of 1.2, 60 degrees become 72, then 86.4.
void FOVAdjuster::Fit(engine::Camera& camera) { camera.fieldOfView *= Factor(); }

void FOVAdjuster::Start() {
  if (auto* cam = object().GetComponent<engine::Camera>()) Fit(*cam);
}

void FOVAdjuster::Register(engine::TypeRegistry& registry) { registry.Register<FOVAdjuster>(); }

}  // namespace lockup
