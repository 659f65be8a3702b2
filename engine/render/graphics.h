#pragma once
// Full-screen passes and image effects.
//
// An image effect is a component on a camera's object that also implements ImageEffect: the
// camera then draws into a temporary render texture, and each effect in component order turns
// its source into its destination (the last one writes to the camera's real target).

#include <memory>

#include "engine/render/material.h"
#include "engine/render/texture.h"

namespace engine {

class Camera;

class ImageEffect {
 public:
  virtual ~ImageEffect() = default;
  // Reads source, writes destination (null: the camera's target, the screen when it has none).
  // An effect that draws nothing must still copy: Graphics::Blit(source, destination).
  virtual void OnRenderImage(RenderTexture& source, RenderTexture* destination) = 0;
};

namespace Graphics {

// Draws source over the whole of destination (null: the screen, or the target of the camera
// currently rendering its effects) with material's pass (-1: every pass), its _MainTex set to
// source. Without a material, a plain copy.
void Blit(const Texture& source, RenderTexture* destination, const Material* material = nullptr, int pass = -1);
void Blit(const Texture& source, const std::shared_ptr<RenderTexture>& destination,
          const Material* material = nullptr, int pass = -1);

// Whether the device can run image effects / draw into textures. The null back end answers
// true: it draws nothing but runs the same logic as a real one.
bool SupportsImageEffects();
bool SupportsRenderTextures();

}  // namespace Graphics
}  // namespace engine
