#include "game/minigames/escape/yue_yu_view_cone.h"

#include <memory>

#include "engine/content/registry.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"

namespace lockup {

void YueYuViewCone::OnAwake() { Build(); }

void YueYuViewCone::Build() {
  engine::MeshFilter* filter = object().GetComponent<engine::MeshFilter>();
  if (!filter) filter = object().AddComponent<engine::MeshFilter>();
  filter->SetMesh(std::make_shared<engine::Mesh>(engine::Mesh::Fan(radius, angle, segments)));
}

void YueYuViewCone::Register(engine::TypeRegistry& registry) {
  registry.Register<YueYuViewCone>()
      .Field("radius", &YueYuViewCone::radius)
      .Field("angle", &YueYuViewCone::angle)
      .Field("segments", &YueYuViewCone::segments);
}

}  // namespace lockup
