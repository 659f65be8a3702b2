/*
 * Builds a flat fan mesh and draws it with a shader fed by a small depth image, so the cone ends
 * at obstacles. Start loads the shaders and makes the material, the depth texture and the disabled
 * depth camera; until it succeeds, Render returns at once. The setters store a value and, once
 * started, pass it on to the mesh, the camera or the material. In a frame, Render has RenderDepth
 * fill the depth texture and then draws the fan. m_Params carries the radius and the projection
 * scale to the fan shader, so it has to follow the depth camera.
 */
#include "engine/render/field_of_vision.h"

#include <algorithm>
#include <cmath>

#include "engine/content/registry.h"
#include "engine/content/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/device.h"
#include "engine/render/material.h"
#include "engine/render/render_fields.h"
#include "engine/render/render_system.h"
#include "engine/render/shader.h"

namespace engine {

namespace FanMesh {

// 70 degrees gives ceil(70 / 18) = 4 triangles, the widest fan 10, and zero or less none.
int CellCount(float angle) {
  const float a = std::clamp(angle, 0.0f, kMaxAngle);
  return int(std::ceil(a / kCellAngle));
}

// A fan of n triangles has 2n + 1 vertices and 3n indices: 9 and 12 for 70 degrees. With n = 0
// only the centre vertex is left and the index list is empty.
void Build(Mesh& mesh, float angle, float radius, const Color* color, int& cellCount) {
  const float a = std::clamp(angle, 0.0f, kMaxAngle);
  const int n = CellCount(a);
  mesh.dynamic = true;
  if (n != cellCount) {
    cellCount = n;
    mesh.indices.assign(size_t(3 * n), 0);
  }
  const size_t vertices = size_t(2 * n + 1);
  mesh.positions.resize(vertices);
  mesh.uvs.resize(vertices);
  mesh.normals.assign(vertices, Vec3(0, 1, 0));
  if (color) mesh.colors.assign(vertices, *color);
  else mesh.colors.clear();
  mesh.positions[0] = Vec3(0);
  mesh.uvs[0] = Vec2(0.5f);
  const float step = n > 0 ? a / float(n) : 0;
  // Rim angles run from +x towards +z, so 90 degrees is straight ahead: a 70-degree fan spans 55
  // to 125.
  const float start = 90 - a / 2;
  auto rim = [&](size_t index, float degrees) {
    const float r = degrees * math::kDeg2Rad;
    mesh.positions[index] = Vec3(radius * std::cos(r), 0, radius * std::sin(r));
    mesh.uvs[index] = Vec2(0.5f * std::cos(r) + 0.5f, 0.5f * std::sin(r) + 0.5f);
  };
  // Each triangle writes both its rim vertices, so neighbours repeat the one they share, at the
  // same angle and without a gap.
  for (int j = 0; j < n; ++j) {
    rim(size_t(2 * j + 1), start + step * float(j));
    rim(size_t(2 * j + 2), start + step * float(j + 1));
    // Clockwise seen from above (+y), the engine's front face.
    mesh.indices[size_t(3 * j)] = 0;
    mesh.indices[size_t(3 * j + 1)] = uint32_t(2 * j + 2);
    mesh.indices[size_t(3 * j + 2)] = uint32_t(2 * j + 1);
  }
  mesh.MarkChanged();
}

}  // namespace FanMesh

// Before Start the value is only stored, and Start builds from it. Afterwards both the mesh and
// the camera follow, since the depth image must span the same opening as the fan.
void FieldOfVisionRenderer::SetAngle(float value) {
  if (value == m_Angle) return;
  m_Angle = value;
  if (!m_IsInitialized) return;
  RefreshMesh();
  RefreshCamera();
}

void FieldOfVisionRenderer::SetRadius(float value) {
  if (value == m_Radius) return;
  m_Radius = value;
  if (!m_IsInitialized) return;
  RefreshMesh();
  RefreshCamera();
}

void FieldOfVisionRenderer::SetColor(const Color& value) {
  if (value == m_Color) return;
  m_Color = value;
  if (m_IsInitialized) RefreshMesh();
}

void FieldOfVisionRenderer::SetTexture(std::shared_ptr<Texture> value) {
  if (value == m_Texture.ptr) return;
  m_Texture.ptr = std::move(value);
  if (m_IsInitialized && m_Material) {
    if (m_Texture) m_Material->SetTexture("_MainTex", m_Texture.ptr);
    else m_Material->SetTexture("_MainTex", nullptr);
  }
}

void FieldOfVisionRenderer::SetTint(const Color& value) {
  tint_ = value;
  if (m_Material) m_Material->SetColor(value);
}

void FieldOfVisionRenderer::SetCullingMask(int value) {
  if (value == m_CullingMask) return;
  m_CullingMask = value;
  if (m_DepthRenderCamera) m_DepthRenderCamera->cullingMask = value;
}

// Both shaders are checked before anything is created, so a failed start leaves no camera, texture
// or material behind, and m_IsInitialized stays false.
void FieldOfVisionRenderer::Start() {
  auto* resources = engine().Find<Resources>();
  auto* render = engine().Find<RenderSystem>();
  if (!resources || !render) return;
  const int mode = int(m_BlendMode);
  std::shared_ptr<Shader> fan =
      mode >= 0 && mode < int(kFanShaders.size()) ? resources->Load<Shader>(kFanShaders[size_t(mode)]) : m_RenderShader.ptr;
  auto supported = [&](const std::shared_ptr<Shader>& s) {
    return s && !s->passes.empty() && render->device().ProgramOk(*s, 0);
  };
  if (!supported(fan)) {
    log::Warn("FieldOfVisionRenderer on ", object().name(), ": its fan shader is missing or unsupported; no cone");
    return;
  }
  std::shared_ptr<Shader> depth = resources->Load<Shader>(kDepthShader);
  if (!supported(depth)) {
    log::Warn("FieldOfVisionRenderer on ", object().name(), ": ", kDepthShader, " is missing or unsupported; no cone");
    return;
  }
  m_FanShader = std::move(fan);
  m_DepthRenderShader = std::move(depth);

  m_Material = std::make_shared<Material>(m_FanShader);
  m_Material->SetColor(tint_);
  if (m_Texture) m_Material->SetTexture("_MainTex", m_Texture.ptr);

  m_DepthTexture = std::make_shared<RenderTexture>(kDepthWidth, kDepthHeight, kDepthBits);
  // Depths are packed into two channels: blending neighbours would mix the halves.
  m_DepthTexture->filter = FilterMode::Point;
  m_DepthTexture->wrap = WrapMode::Clamp;
  m_DepthRenderCamera = object().AddComponent<Camera>();
  Camera& cam = *m_DepthRenderCamera;
  cam.SetEnabled(false);  // rendered by this component, once a frame, before the fan is drawn
  cam.clearFlags = CameraClearFlags::SolidColor;
  cam.backgroundColor = Color::White();
  cam.cullingMask = m_CullingMask;
  cam.depth = 0;
  cam.nearClipPlane = 0.01f;
  cam.orthographic = false;
  cam.SetTargetTexture(m_DepthTexture);
  cam.SetReplacementShader(m_DepthRenderShader, "RenderType");
  m_Material->SetTexture("_DepthTex", m_DepthTexture);

  RefreshMesh();
  RefreshCamera();
  // RefreshCamera leaves y alone until m_IsInitialized is set, so the first value is taken here,
  // after the field of view and aspect it depends on are in place.
  m_Params.y = cam.projectionMatrix()[0][0];
  SendParams();
  m_IsInitialized = true;
}

void FieldOfVisionRenderer::RefreshMesh() {
  if (!m_Mesh) m_Mesh = std::make_shared<Mesh>();
  FanMesh::Build(*m_Mesh, m_Angle, m_Radius, &m_Color, m_CellCount);
}

void FieldOfVisionRenderer::RefreshCamera() {
  if (!m_DepthRenderCamera) return;
  Camera& cam = *m_DepthRenderCamera;
  if (cam.farClipPlane != m_Radius) {
    m_Params.x = m_Radius;
    SendParams();
  }
  cam.farClipPlane = m_Radius;
  // One world unit high at the far plane, as wide as the fan there. The camera sees less than
  // 180 degrees, so the opening is clamped as the fan's is.
  const float r = std::max(m_Radius, 1e-3f);
  // At radius 10 this is 2 * atan(0.05), about 5.7 degrees, and the view is 2 * 10 * 0.05 = 1 unit
  // high at the far plane. The lower limit on r avoids dividing by zero.
  cam.fieldOfView = 2 * std::atan(0.5f / r) * math::kRad2Deg;
  const float a = std::clamp(m_Angle, 0.0f, FanMesh::kMaxAngle);
  // The height there is 1, so the width is also the aspect: radius 10 and 60 degrees give 20 *
  // tan(30), about 11.5. The floor matters because an override of 0 would fall back to the
  // texture's own shape.
  cam.aspectOverride = std::max(2 * r * std::tan(a * 0.5f * math::kDeg2Rad), 1e-4f);
  if (m_IsInitialized && cam.projectionMatrix()[0][0] != m_Params.y) {
    m_Params.y = cam.projectionMatrix()[0][0];
    SendParams();
  }
}

void FieldOfVisionRenderer::SendParams() {
  if (m_Material) m_Material->SetVector("_FORParams", m_Params);
}

// Runs at most once per frame number, so several cameras drawing the fan in one frame share one
// depth image. depthFrame_ starts at the largest value, so frame 0 is not skipped.
void FieldOfVisionRenderer::RenderDepth() {
  auto* render = engine().Find<RenderSystem>();
  if (!render || render->headless() || !m_DepthRenderCamera) return;
  const uint64_t frame = engine().clock().frameCount();
  if (frame == depthFrame_) return;
  depthFrame_ = frame;
  // While this is set Render returns at once, which keeps the fan out of its own depth image and
  // stops the two methods from calling each other.
  renderingDepth_ = true;
  render->RenderCamera(*m_DepthRenderCamera, m_DepthRenderShader.get(), "RenderType");
  renderingDepth_ = false;
  ++depthRenders_;
}

void FieldOfVisionRenderer::Render(RenderContext& ctx) {
  if (!m_IsInitialized || renderingDepth_ || !m_Mesh || !m_Material || m_Mesh->empty()) return;
  // The camera can be reached through depthCamera(), so its projection is compared again before
  // each draw.
  const float m00 = m_DepthRenderCamera->projectionMatrix()[0][0];
  if (m00 != m_Params.y) {
    m_Params.y = m00;
    SendParams();
  }
  // Has to precede DrawMesh, as the fan's material samples the texture filled here.
  RenderDepth();
  DrawSettings s;
  s.castShadows = false;
  s.receiveShadows = false;
  ctx.DrawMesh(*m_Mesh, *m_Material, transform().localToWorld(), s);
}

void FieldOfVisionRenderer::OnDestroy() {
  m_Mesh.reset();
  m_DepthTexture.reset();
  m_Material.reset();
  m_FanShader.reset();
  m_DepthRenderShader.reset();
  m_IsInitialized = false;
}

// These strings are the keys content uses; renaming one cuts existing scenes off from the field.
void FieldOfVisionRenderer::Register(TypeRegistry& registry) {
  registry.Register<FieldOfVisionRenderer>()
      .Field("angle", &FieldOfVisionRenderer::m_Angle)
      .Field("radius", &FieldOfVisionRenderer::m_Radius)
      .Field("cullingMask", &FieldOfVisionRenderer::m_CullingMask)
      .Field("color", &FieldOfVisionRenderer::m_Color)
      .Field("blendMode", &FieldOfVisionRenderer::m_BlendMode)
      .Field("texture", &FieldOfVisionRenderer::m_Texture)
      .Field("renderShader", &FieldOfVisionRenderer::m_RenderShader);
}

}  // namespace engine
