/*
 * Works out the camera's fit once, in Start: the view is widened before the stencil check and the
 * outline set after it, so a device without stencil support still gets its wider view.
 */
#include "game/services/post_outline_adjuster.h"

#include <cmath>

#include "engine/content/registry.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/render/camera.h"
#include "engine/render/outline.h"
#include "game/services/fov_adjuster.h"
#include "game/services/phone.h"

namespace lockup {

int PostOutlineAdjuster::OutlineWidth(int screenHeight) {
  // The product is a double, so the fraction survives until the rounding: 640 gives 1.5 and so 2,
  // 1920 gives 4.5 and so 4.
  return int(std::nearbyint(double(screenHeight) * 3 / 1280));  // the default rounding: halves to even
}

void PostOutlineAdjuster::Start() {
  Phone::Init();
  auto* cam = object().GetComponent<engine::Camera>();
  if (cam && isFitScale) FOVAdjuster::Fit(*cam);
  if (!Phone::IsSupprotStencil) return;
  if (auto* outline = object().GetComponent<engine::PostEffectOutline>()) {
    outline->outlineWidth = OutlineWidth(engine().Get<engine::Screen>().height);
    outline->SetEnabled(true);
  }
}

void PostOutlineAdjuster::Register(engine::TypeRegistry& registry) {
  registry.Register<PostOutlineAdjuster>().Field("isFitScale", &PostOutlineAdjuster::isFitScale);
}

}  // namespace lockup
