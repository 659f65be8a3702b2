#pragma once
// Shaders and the fixed-function state they draw with. A shader is a content file
// "Shaders/FlatLit.shader.json" naming GLSL sources per numbered pass and declaring its named
// parameters with defaults:
//
//   { "name": "FlatLit",
//     "queue": "Geometry",                    // or a number; Background 1000 … Overlay 4000
//     "tags": {"RenderType": "Opaque"},       // matched by Camera::RenderWithShader
//     "state": {"blend": "Opaque", "cull": "Back", "depthTest": true, "depthWrite": true},
//     "params": {"_Color": {"type": "Color", "default": "#ffffff"},
//                "_MainTex": {"type": "Texture", "default": "white"},
//                "_Cutoff": {"type": "Float", "default": 0.5}},
//     "passes": [ {"name": "Forward", "vertex": "FlatLit.vert", "fragment": "FlatLit.frag",
//                  "state": {…overrides…}} ] }
//
// Sources are named relative to the shader file, have no #version line (the back end adds
// "#version 330 core" or "#version 300 es" and precision) and may `#include "Common.glsl"`.
// Vertex inputs: a_position, a_normal, a_color, a_uv. Built-in uniforms are listed in
// engine/render/README.md (u_model, u_viewProj, u_lightDir, …).

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/math.h"
#include "engine/render/gpu_handle.h"

namespace engine {

enum class BlendMode { Opaque, Alpha, Premultiplied, Additive, Multiply };
enum class CompareFunction { Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
enum class StencilOp { Keep, Zero, Replace, IncrementSaturate, DecrementSaturate, Invert, IncrementWrap, DecrementWrap };
enum class CullMode { Off, Front, Back };

// Where draws go in a camera's order. Below Transparent: opaque, drawn front to back.
// Transparent up to Overlay: drawn back to front. Overlay and above: in queue, then submission order.
namespace RenderQueue {
constexpr int Background = 1000;
constexpr int Geometry = 2000;
constexpr int AlphaTest = 2450;
constexpr int Transparent = 3000;
constexpr int Overlay = 4000;
inline bool IsOpaque(int queue) { return queue < 2500; }
inline bool IsOverlay(int queue) { return queue >= Overlay; }
}  // namespace RenderQueue

struct RenderState {
  BlendMode blend = BlendMode::Opaque;
  bool depthTest = true;
  bool depthWrite = true;
  CompareFunction depthCompare = CompareFunction::LessEqual;
  CullMode cull = CullMode::Back;
  bool colorWrite = true;
  // Stencil: the test passes when (ref & readMask) compare (buffer & readMask).
  bool stencil = false;  // off: no stencil test or writes
  int stencilRef = 0;
  CompareFunction stencilCompare = CompareFunction::Always;
  StencilOp stencilPass = StencilOp::Keep;
  StencilOp stencilFail = StencilOp::Keep;
  StencilOp stencilDepthFail = StencilOp::Keep;
  uint8_t stencilReadMask = 0xff;
  uint8_t stencilWriteMask = 0xff;
  bool operator==(const RenderState&) const = default;
};

// Reads {"blend": …, "cull": …, "depthTest": …, "depthWrite": …, "depthCompare": …, "colorWrite": …,
//        "stencil": {"ref": 1, "compare": "Equal", "pass": "Replace", "fail": "Keep", "depthFail": "Keep",
//                    "readMask": 255, "writeMask": 255}}
// over `state`; false with a reason for unknown keys or values.
bool ParseRenderState(const nlohmann::json& j, RenderState& state, std::string& error);
nlohmann::json SaveRenderState(const RenderState& state);
// A queue number, or "Background" … "Overlay" with an optional "+n"/"-n".
bool ParseRenderQueue(const nlohmann::json& j, int& queue, std::string& error);

enum class ShaderParamType { Float, Vector, Color, Texture };

struct ShaderParam {
  std::string name;
  ShaderParamType type = ShaderParamType::Float;
  Vec4 defaultValue{0, 0, 0, 0};      // floats use x
  std::string defaultTexture = "white";  // "white", "black", "grey" or "normal"
};

// Bone matrices one skinned draw can take: the length of u_bones in Shaders/Skinning.glsl.
constexpr int kMaxSkinBones = 32;

struct ShaderPass {
  std::string name;
  std::string vertexFile, fragmentFile;  // as named in the shader file
  std::string vertexSource, fragmentSource;  // loaded text, includes expanded
  bool hasState = false;  // the pass overrides the material's state
  RenderState state;
  // The vertex stage places vertices through Skinning.glsl, so it can draw skinned meshes (its
  // program built with SKINNED moves each vertex by its bone's matrix).
  bool skinnable = false;
  // Its programs built with INSTANCED draw many copies at once (skinnable passes); the colour
  // comes from each copy's record (the vertex stage reads InstanceColor(), the fragment stage
  // no _Color), so copies that differ only in _Color draw together.
  bool colorPerInstance = false;
  mutable GpuHandle program, skinnedProgram, instancedProgram;
};

class Shader {
 public:
  static constexpr std::string_view kAssetName = "Shader";

  std::string name;
  int queue = RenderQueue::Geometry;
  std::map<std::string, std::string> tags;
  RenderState state;  // the default state materials start from
  std::vector<ShaderParam> params;
  std::vector<ShaderPass> passes;

  const ShaderParam* FindParam(std::string_view paramName) const;
  int FindPass(std::string_view passName) const;  // -1 when missing
  std::string Tag(std::string_view key) const;    // "" when missing
  // Bumped when the sources change (reloads); programs are relinked.
  uint64_t version = 1;

  // Reads a shader file; the GLSL sources are read relative to it. Null with a reason.
  static std::shared_ptr<Shader> Load(const std::string& file, std::string& error);
  // From JSON text with sources supplied by `readSource(name, text, error)` (tests, tools).
  static std::shared_ptr<Shader> Parse(const std::string& jsonText, const std::string& file,
                                       const std::function<bool(const std::string&, std::string&, std::string&)>& readSource,
                                       std::string& error);
};

// Names of the built-in shaders the engine falls back on (content/Shaders/…).
namespace BuiltinShader {
constexpr std::string_view Unlit = "Shaders/Unlit";
constexpr std::string_view FlatLit = "Shaders/FlatLit";
constexpr std::string_view VertexColor = "Shaders/VertexColor";
constexpr std::string_view UI = "Shaders/UI";
constexpr std::string_view Particle = "Shaders/Particle";
constexpr std::string_view ParticleAdditive = "Shaders/ParticleAdditive";
constexpr std::string_view Line = "Shaders/Line";
constexpr std::string_view Blit = "Shaders/Blit";
constexpr std::string_view Shadow = "Shaders/ShadowCaster";
}  // namespace BuiltinShader

}  // namespace engine
