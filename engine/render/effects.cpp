/*
 * Runs a camera's image through a vignette and colour-grade material, which is made on first use,
 * kept, and given the present field values at each call.
 */
#include "engine/render/effects.h"

#include "engine/core/engine.h"
#include "engine/render/render_system.h"

namespace engine {

void Vignette::OnRenderImage(RenderTexture& source, RenderTexture* destination) {
  if (!material_) {
    auto* rs = engine().Find<RenderSystem>();
    auto shader = rs ? rs->GetShader("Shaders/Vignette") : nullptr;
    // Without the shader the image is still copied through, and the next call looks again.
    if (!shader) return Graphics::Blit(source, destination);
    material_ = std::make_shared<Material>(shader);
  }
  material_->SetFloat("_Intensity", intensity);
  material_->SetFloat("_Smoothness", smoothness);
  material_->SetColor("_VignetteColor", color);
  material_->SetFloat("_Saturation", saturation);
  material_->SetFloat("_Contrast", contrast);
  material_->SetFloat("_Brightness", brightness);
  material_->SetColor("_Tint", tint);
  Graphics::Blit(source, destination, material_.get());
}

}  // namespace engine
