#pragma once
// The built-in image effect: a vignette with a gentle colour grade (saturation, contrast,
// brightness, tint). Add it to a camera's object.

#include <memory>

#include "engine/core/component.h"
#include "engine/render/graphics.h"
#include "engine/render/material.h"

namespace engine {

class Vignette : public Component, public ImageEffect {
  LOCKUP_COMPONENT(Vignette)
 public:
  float intensity = 0.35f;   // darkening at the corners, 0..1
  float smoothness = 0.55f;  // width of the fall-off
  Color color = Color::Black();
  float saturation = 1.1f;
  float contrast = 1.05f;
  float brightness = 1.0f;
  Color tint = Color::White();

  void OnRenderImage(RenderTexture& source, RenderTexture* destination) override;

 private:
  std::shared_ptr<Material> material_;
};

}  // namespace engine
