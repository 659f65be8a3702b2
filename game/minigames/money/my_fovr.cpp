/*
 * Builds a fan mesh from an angle and a radius and draws it with a material this component owns.
 * Changing the angle or radius only clears hasRefreshed; the next Update rebuilds the mesh, and
 * Render draws nothing until then. Colour goes straight to the material, so it needs no rebuild.
 */
#include "game/minigames/money/my_fovr.h"

#include "engine/content/registry.h"
#include "engine/core/engine.h"
#include "engine/render/field_of_vision.h"
#include "engine/render/material.h"
#include "engine/render/render_system.h"

namespace lockup {

engine::Material* MyFOVR::OwnMaterial() {
  // Made at first use and then kept, so a material assigned later is ignored until OnDestroy drops
  // the copy; null when there is neither a material nor a shader.
  if (!own_) {
    if (material) own_ = std::make_shared<engine::Material>(*material);
    else if (auto* rs = engine().Find<engine::RenderSystem>())
      if (auto shader = rs->GetShader("Shaders/FlatLitTransparent")) own_ = std::make_shared<engine::Material>(shader);
  }
  return own_.get();
}

void MyFOVR::SetAngle(float value) {
  m_Angle = value;
  hasRefreshed = false;
}

void MyFOVR::SetRadius(float value) {
  m_Radius = value;
  hasRefreshed = false;
}

void MyFOVR::SetColor(const engine::Color& color) {
  m_Color = color;
  if (engine::Material* m = OwnMaterial()) m->SetColor(color);
}

// Brings the colour loaded from the level asset into the material.
void MyFOVR::Start() { SetColor(m_Color); }

void MyFOVR::Update() {
  if (hasRefreshed) return;
  engine::FanMesh::Build(m_Mesh, m_Angle, m_Radius, nullptr, m_CellCount);
  hasRefreshed = true;
}

void MyFOVR::Render(engine::RenderContext& ctx) {
  engine::Material* m = OwnMaterial();
  if (!m || !hasRefreshed || m_Mesh.empty()) return;
  engine::DrawSettings s;
  s.castShadows = false;
  s.receiveShadows = false;
  ctx.DrawMesh(m_Mesh, *m, transform().localToWorld(), s);
}

void MyFOVR::OnDestroy() {
  m_Mesh = engine::Mesh();
  own_.reset();
}

void MyFOVR::Register(engine::TypeRegistry& registry) {
  registry.Register<MyFOVR>()
      .Field("angle", &MyFOVR::m_Angle)
      .Field("radius", &MyFOVR::m_Radius)
      .Field("color", &MyFOVR::m_Color)
      .Field("material", &MyFOVR::material);
}

}  // namespace lockup
