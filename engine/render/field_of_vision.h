#pragma once
// Vision cones: a flat circular sector (a fan) on the local horizontal plane, centred on the
// object's forward axis, that stops where obstacles stand.
//
// FieldOfVisionRenderer draws the fan and keeps a depth camera on its own object that looks
// along the fan and films the layers of `cullingMask` into a small depth texture (1024 x 64,
// each column one bearing of the fan). The fan shader reads that texture and drops every pixel
// of the fan that lies farther along its bearing than the nearest obstacle, so the cone ends at
// walls and props. Three shaders give three blend modes; a device without them draws nothing.
// In a headless run the depth camera never renders.
//
//   {"type": "FieldOfVisionRenderer", "angle": 70, "radius": 12, "cullingMask": 4096,
//    "color": "#ff5a3cff", "blendMode": "Alpha"}
//
// FanMesh::Build is the fan alone (also for plain fans without occlusion).

#include <array>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/content/asset.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/mesh.h"
#include "engine/render/renderable.h"
#include "engine/render/texture.h"

namespace engine {

class Camera;
class Material;
class Shader;
class TypeRegistry;

namespace FanMesh {
// Widest fan one build makes (a perspective depth camera cannot see 180 degrees).
constexpr float kMaxAngle = 179.999f;
// Degrees of rim per triangle at most.
constexpr float kCellAngle = 18;
// Triangles a fan of that opening has: ceil(clamped angle / 18), at most 10.
int CellCount(float angle);
// Rebuilds mesh as a fan of `angle` degrees and `radius`: vertex 0 at the origin, two rim
// vertices per triangle, uvs on the unit disc around (0.5, 0.5); colours only when `color`.
// The index array is remade only when the triangle count changes; `cellCount` keeps it.
void Build(Mesh& mesh, float angle, float radius, const Color* color, int& cellCount);
}  // namespace FanMesh

class FieldOfVisionRenderer : public Component, public Renderable {
  LOCKUP_COMPONENT(FieldOfVisionRenderer)

 public:
  enum class BlendMode : int { Additive = 0, Alpha = 1, Multiply = 2 };
  // The fan shaders by blend mode, and the depth shader.
  static constexpr std::array<std::string_view, 3> kFanShaders{"Shaders/FOR_Ofv_Additive", "Shaders/FOR_Ofv_Alpha",
                                                               "Shaders/FOR_Ofv_Multiply"};
  static constexpr std::string_view kDepthShader = "Shaders/RenderDepth";
  // The fan reads one row, the middle (its own plane): the texture is one row high.
  static constexpr int kDepthWidth = 1024, kDepthHeight = 1, kDepthBits = 16;

  // Scene values, read at start; change them later through the setters.
  float m_Angle = 60;
  float m_Radius = 10;
  int m_CullingMask = 0;
  Color m_Color = Color::White();
  BlendMode m_BlendMode = BlendMode::Alpha;
  Asset<Texture> m_Texture;
  // Used only for a blend mode outside the three.
  Asset<Shader> m_RenderShader;

  float angle() const { return m_Angle; }
  float radius() const { return m_Radius; }
  int cullingMask() const { return m_CullingMask; }
  const Color& color() const { return m_Color; }
  BlendMode blendMode() const { return m_BlendMode; }
  const Texture* texture() const { return m_Texture.get(); }
  // Each does nothing for the present value; once started the change is applied at once.
  void SetAngle(float value);
  void SetRadius(float value);
  void SetColor(const Color& value);
  void SetTexture(std::shared_ptr<Texture> value);
  void SetCullingMask(int value);

  bool initialized() const { return m_IsInitialized; }
  const Mesh* mesh() const { return m_Mesh.get(); }
  int cellCount() const { return m_CellCount; }
  // Multiplies the fan's colour (its material's _Color); kept until the material exists.
  const Color& tint() const { return tint_; }
  void SetTint(const Color& value);
  // The fan's material; null before a successful start.
  Material* material() const { return m_Material.get(); }
  Camera* depthCamera() const { return m_DepthRenderCamera; }
  RenderTexture* depthTexture() const { return m_DepthTexture.get(); }
  // "_FORParams": x the radius, y the depth camera's projection m00.
  const Vec4& params() const { return m_Params; }
  // Frames in which the depth camera rendered (none headless).
  uint64_t depthRenders() const { return depthRenders_; }

  void Render(RenderContext& ctx) override;

  static void Register(TypeRegistry& registry);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void RefreshMesh();
  void RefreshCamera();
  void SendParams();
  void RenderDepth();

  std::shared_ptr<Mesh> m_Mesh;
  Camera* m_DepthRenderCamera = nullptr;
  std::shared_ptr<RenderTexture> m_DepthTexture;
  std::shared_ptr<Material> m_Material;
  int m_CellCount = 0;
  bool m_IsInitialized = false;
  Vec4 m_Params{0, 0, 0, 0};
  std::shared_ptr<Shader> m_FanShader, m_DepthRenderShader;
  uint64_t depthFrame_ = ~0ull;
  uint64_t depthRenders_ = 0;
  bool renderingDepth_ = false;
  Color tint_ = Color::White();
};

template <typename E>
struct EnumNames;
template <>
struct EnumNames<FieldOfVisionRenderer::BlendMode> {
  static constexpr std::array<std::string_view, 3> kNames{"Additive", "Alpha", "Multiply"};
};

}  // namespace engine
