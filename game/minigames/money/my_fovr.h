#pragma once
// A plain vision fan without occlusion, drawn with a material and colour from the level asset
// (the material is copied, so recolouring one fan leaves the others alone).

#include <memory>

#include "engine/content/asset.h"
#include "engine/core/component.h"
#include "engine/render/mesh.h"
#include "engine/render/renderable.h"

namespace engine {
class Material;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class MyFOVR : public engine::Component, public engine::Renderable {
  LOCKUP_COMPONENT(MyFOVR)

 public:
  float m_Angle = 60;
  float m_Radius = 3;
  engine::Color m_Color = engine::Color::White();
  engine::Asset<engine::Material> material;
  bool hasRefreshed = false;

  // Rebuilt on the next frame.
  void SetAngle(float value);
  void SetRadius(float value);
  // The material's main colour.
  void SetColor(const engine::Color& color);
  engine::Material* OwnMaterial();
  const engine::Mesh& mesh() const { return m_Mesh; }

  void Render(engine::RenderContext& ctx) override;
  static void Register(engine::TypeRegistry& registry);

 protected:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  engine::Mesh m_Mesh;
  int m_CellCount = 0;
  std::shared_ptr<engine::Material> own_;
};

}  // namespace lockup
