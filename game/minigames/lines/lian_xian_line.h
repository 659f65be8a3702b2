#pragma once
// One drawable line on the whiteboard: the points the finger has drawn, handed to its renderer.

#include <vector>

#include "engine/content/asset.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {
class LineRenderer;
class Material;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class LianXianLine : public engine::Component {
  LOCKUP_COMPONENT(LianXianLine)

 public:
  engine::Ref<engine::LineRenderer> line;  // found on first use
  std::vector<engine::Vec3> poses;

  void AddPos(const engine::Vec3& newPos);
  void ChangeMat(const engine::Asset<engine::Material>& mat);
  void Clear();

  static void Register(engine::TypeRegistry& registry);

 private:
  engine::LineRenderer* Renderer();
};

}  // namespace lockup
