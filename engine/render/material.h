#pragma once
// Materials: a shader with parameter values by name and the render state it draws with.
// Content form "Materials/Crate.material.json":
//
//   { "shader": "Shaders/FlatLit",
//     "queue": 2000,                               // optional; the shader's queue otherwise
//     "state": {"blend": "Alpha", "depthWrite": false,
//               "stencil": {"ref": 1, "compare": "Equal"}},   // optional; over the shader's
//     "params": {"_Color": "#ff8800", "_MainTex": "Textures/Crate", "_Cutoff": 0.3,
//                "_MainTex_ST": [1, 1, 0, 0]} }
//
// Parameters are typed by the shader's declaration; a name the shader does not declare is
// kept too (it may be meant for a replacement shader) and reads back as set.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"

namespace engine {

class Resources;

class Material {
 public:
  static constexpr std::string_view kAssetName = "Material";

  Material() = default;
  explicit Material(std::shared_ptr<Shader> shader);
  // A copy with its own parameters: later changes to either leave the other alone (the shader
  // and the textures are shared, not copied).
  Material(const Material& other) = default;
  Material& operator=(const Material& other) = default;

  const std::shared_ptr<Shader>& shader() const { return shader_; }
  // Takes the shader's state and queue unless this material set its own.
  void SetShader(std::shared_ptr<Shader> shader);

  // Parameters by name. Reads fall back on the shader's default, then on zero / null.
  void SetFloat(std::string_view name, float value);
  void SetVector(std::string_view name, const Vec4& value);
  void SetColor(std::string_view name, const Color& value);
  void SetTexture(std::string_view name, std::shared_ptr<Texture> texture);
  float GetFloat(std::string_view name) const;
  Vec4 GetVector(std::string_view name) const;
  Color GetColor(std::string_view name) const;
  std::shared_ptr<Texture> GetTexture(std::string_view name) const;
  // Set on this material or declared by its shader.
  bool HasProperty(std::string_view name) const;

  // "_Color", "_MainTex" and its scale/offset "_MainTex_ST" (xy scale, zw offset).
  Color color() const { return GetColor("_Color"); }
  void SetColor(const Color& c) { SetColor("_Color", c); }
  std::shared_ptr<Texture> mainTexture() const { return GetTexture("_MainTex"); }
  void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture("_MainTex", std::move(t)); }
  Vec2 mainTextureScale() const;
  Vec2 mainTextureOffset() const;
  void SetMainTextureScale(const Vec2& s);
  void SetMainTextureOffset(const Vec2& o);

  // Render state and order. Setting either marks it as the material's own.
  const RenderState& state() const { return state_; }
  RenderState& mutableState();
  void SetState(const RenderState& s);
  int renderQueue() const { return queue_; }
  void SetRenderQueue(int queue);
  int passCount() const { return shader_ ? int(shader_->passes.size()) : 0; }

  // Draws as `other` does but perhaps for the parameter `except`: the same shader, state, queue
  // and every other value (copies of one material tinted each its own colour).
  bool AlikeExcept(const Material& other, std::string_view except) const;

  // Bumped by every change (the back end caches uniform uploads by it).
  uint64_t version() const { return version_; }

  struct Param {
    std::string name;
    ShaderParamType type = ShaderParamType::Float;
    Vec4 value{0, 0, 0, 0};
    std::shared_ptr<Texture> texture;
  };
  // The values set on this material (not the shader defaults).
  const std::vector<Param>& params() const { return params_; }

  // Reads a .material.json text; the shader and textures are loaded through `resources`.
  static std::shared_ptr<Material> Parse(const std::string& jsonText, Resources& resources, std::string& error);

 private:
  Param& Slot(std::string_view name, ShaderParamType type);
  const Param* FindSet(std::string_view name) const;

  std::shared_ptr<Shader> shader_;
  std::vector<Param> params_;
  RenderState state_;
  int queue_ = RenderQueue::Geometry;
  bool ownState_ = false, ownQueue_ = false;
  uint64_t version_ = 1;
};

}  // namespace engine
