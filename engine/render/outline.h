#pragma once
// Outlines of the objects on one layer (kOutlineLayer, culling mask 2048), drawn over a camera's
// picture. Both effects sit on the camera's object beside its Camera:
//
// PostEffectOutline keeps a hidden child camera ("OutlineCam", a copy of the main camera's view)
// that films the layer as a flat mask into a full-size texture before the main camera draws; the
// outline shader then paints the mask's outer edge, outlineWidth pixels wide, in outlineColor at
// outlineAlpha over the picture. Disabled, it hands its texture back; enabled again, it takes a
// new one of the screen's present size, so the outline comes back.
//
// OutlinePostEffectX (on PostEffectBase, which makes its material from `shader`) films the layer
// into a texture smaller by downSample bits, blurs it iteration + 1 times (vertically, then
// horizontally, by samplerScale) and paints the difference between the blurred and the sharp
// mask in outlineColor: a soft glow round the objects.
//
// Skinned objects are filmed in their present pose. While nothing is drawn on the layer the effects
// film no mask and pass the picture on. A headless run draws none of it.

#include <memory>
#include <utility>
#include <vector>

#include "engine/content/asset.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/material.h"

namespace engine {

class TypeRegistry;

constexpr int kOutlineLayer = 11;
constexpr int kOutlineMask = 1 << kOutlineLayer;

// The base of image effects that draw with one material made from a scene shader.
class PostEffectBase : public Component, public ImageEffect {
 public:
  Asset<Shader> shader;
  // Made on first use when the shader exists and the device can run it; null otherwise.
  Material* _Material();

 private:
  std::shared_ptr<Material> _material;
};

class PostEffectOutline : public Component, public ImageEffect, public CameraListener {
  LOCKUP_COMPONENT(PostEffectOutline)
 public:
  Asset<Shader> simpleShader;       // the mask pass: every draw of the layer in one colour
  Asset<Shader> postOutlineShader;  // pass 0: the edge of "_MainTex" (the mask) over "_SceneTex"
  Color outlineColor{0, 1, 0, 1};
  int outlineWidth = 1;
  float outlineAlpha = 0.5f;

  Camera* mMainCam = nullptr;
  Camera* mOutlineCam = nullptr;
  std::shared_ptr<Material> mOutlineMat;
  std::shared_ptr<RenderTexture> mRT, rtTemp;

  void OnPreRender(Camera& camera) override;
  void OnRenderImage(RenderTexture& source, RenderTexture* destination) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void TakeTexture();
  void ReleaseTexture();
  bool started_ = false;
  bool masked_ = false;  // this frame's mask was filmed
};

class OutlinePostEffectX : public PostEffectBase, public CameraListener {
  LOCKUP_COMPONENT(OutlinePostEffectX)
 public:
  Camera* mainCam = nullptr;
  Camera* additionalCam = nullptr;
  std::shared_ptr<RenderTexture> renderTexture;
  Asset<Shader> outlineShader;  // the mask pass
  float samplerScale = 0.01f;
  int downSample = 0;
  int iteration = 0;
  Color outlineColor{0, 1, 0, 1};

  void OnPreRender(Camera& camera) override;
  void OnRenderImage(RenderTexture& source, RenderTexture* destination) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void SetUpCamera();
  bool masked_ = false;
};

// Puts an object and everything under it (`target`; none: its own object) on the outline layer
// while outlined, and each back on its own layer afterwards.
class OutlineTarget : public Component {
  LOCKUP_COMPONENT(OutlineTarget)
 public:
  Ref<SceneObject> target;

  bool outlined() const { return outlined_; }
  void SetOutlined(bool on);

 protected:
  void OnDestroy() override { SetOutlined(false); }

 private:
  bool outlined_ = false;
  std::vector<std::pair<Ref<SceneObject>, int>> layers_;
};

// Registers the effects (and their fields) with the content registry.
void RegisterOutlineEffects(TypeRegistry& registry);

}  // namespace engine
