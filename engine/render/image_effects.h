#pragma once
// Small camera and effect components:
// - MyImageEffectBase: the base of full-screen image effects; switches itself off on a device
//   without image effects, and makes its materials safely (CheckShaderAndCreateMaterial).
// - MyBlur: a two-pass blur of the whole picture through a texture downSample times smaller
//   (the picture behind a pop-up).
// - FlipCamera: mirrors its camera's picture left to right while enabled (Enable(true)).
// - TimeIgnoreEffect: plays its particle system on real time (PlayIgnoreTime), so it moves on
//   while the game clock is stopped or slowed.

#include <memory>

#include "engine/content/asset.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/material.h"

namespace engine {

class ParticleSystem;
class Shader;
class TypeRegistry;

class MyImageEffectBase : public Component {
 public:
  // None when the shader is missing or the device cannot run it; `material` when it already
  // draws with that shader; else a new material on it.
  std::shared_ptr<Material> CheckShaderAndCreateMaterial(const std::shared_ptr<Shader>& shader,
                                                         const std::shared_ptr<Material>& material);

 protected:
  void Start() override;
};

class MyBlur : public MyImageEffectBase, public ImageEffect {
  LOCKUP_COMPONENT(MyBlur)
 public:
  Asset<Shader> blurShader;  // pass 0: into the small texture; pass 1: back to full size
  int downSample = 2;
  std::shared_ptr<Material> mBlurMaterial;
  std::shared_ptr<RenderTexture> mBuffer;

  Material* GetMaterial();
  void OnRenderImage(RenderTexture& source, RenderTexture* destination) override;
};

class FlipCamera : public Component, public CameraListener {
  LOCKUP_COMPONENT(FlipCamera)
 public:
  Camera* mCam = nullptr;
  Mat4 mMat{1};
  bool mIsEnabled = false;

  void Enable(bool flag);
  void OnPreRender(Camera& camera) override;
  void OnPostRender(Camera& camera) override;

 protected:
  void Awake() override;
};

class TimeIgnoreEffect : public Component {
  LOCKUP_COMPONENT(TimeIgnoreEffect)
 public:
  ParticleSystem* mEffet = nullptr;
  bool mIsPlaying = false;
  float mPassedTime = 0;
  bool mIsFirstFrame = false;

  void Play();
  void PlayIgnoreTime();
  void Clear();

 protected:
  void Start() override;
  void Update() override;
};

void RegisterImageEffects(TypeRegistry& registry);

}  // namespace engine
