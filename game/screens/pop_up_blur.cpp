#include "game/screens/pop_up_blur.h"

#include <algorithm>

#include "engine/content/registry.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/image_effects.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas.h"
#include "game/screens/ui_base.h"

namespace lockup {

bool PopUpBlur::AnyOpen() const {
  return std::any_of(popUps.begin(), popUps.end(), [](const engine::Ref<UIBase>& p) { return p && p->isOpen(); });
}

void PopUpBlur::LateUpdate() {
  auto* render = engine().Find<engine::RenderSystem>();
  if (render && render->drawing() && AnyOpen())
    BlurBehind();
  else
    Unblur();
}

void PopUpBlur::OnDisable() { Unblur(); }

void PopUpBlur::BlurBehind() {
  auto* canvas = object().GetComponent<engine::Canvas>();
  const engine::Camera* ui = canvas ? canvas->camera() : nullptr;
  // A level made while a pop-up is up (a retry behind the doors) brings new cameras: looked at
  // every frame the blur is wanted.
  for (engine::Camera* cam : engine::Camera::allCameras()) {
    // The world behind the interface: cameras onto the screen, drawn before the canvas's, that
    // film something (the backdrop's plain clear needs no blur).
    if (cam == ui || cam->target() || cam->cullingMask == 0 || (ui && cam->depth >= ui->depth)) continue;
    auto* blur = cam->object().GetComponent<engine::MyBlur>();
    if (!blur) {
      blur = cam->object().AddComponent<engine::MyBlur>();
      blur->blurShader = blurShader;
      blur->downSample = downSample;
      blur->SetEnabled(false);
    }
    if (blur->enabled()) continue;
    blur->SetEnabled(true);
    blurred_.emplace_back(blur);
  }
}

void PopUpBlur::Unblur() {
  for (auto& blur : blurred_)
    if (blur) blur->SetEnabled(false);
  blurred_.clear();
}

void PopUpBlur::Register(engine::TypeRegistry& registry) {
  registry.Register<PopUpBlur>()
      .Field("popUps", &PopUpBlur::popUps)
      .Field("blurShader", &PopUpBlur::blurShader)
      .Field("downSample", &PopUpBlur::downSample);
}

}  // namespace lockup
