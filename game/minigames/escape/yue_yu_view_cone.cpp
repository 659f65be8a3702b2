#include "game/minigames/escape/yue_yu_view_cone.h"

#include <memory>

#include <algorithm>

#include "engine/content/registry.h"
#include "engine/core/engine.h"
#include "engine/render/mesh.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/minigames/escape/yu_jing.h"

namespace lockup {

void YueYuViewCone::OnAwake() {
  Build();
  if (auto* renderer = object().GetComponent<engine::MeshRenderer>()) renderer->material().SetColor(color);
}

void YueYuViewCone::Update() {
  const YuJing* guard = object().GetComponentInParent<YuJing>();
  const float target = guard && guard->IsTurnBack ? 1.0f : 0.0f;
  const float step = fade > 0 ? engine().clock().deltaTime() / fade : 1.0f;
  const float next = target > alert_ ? std::min(alert_ + step, target) : std::max(alert_ - step, target);
  if (next == alert_) return;
  alert_ = next;
  if (auto* renderer = object().GetComponent<engine::MeshRenderer>())
    renderer->material().SetColor(alert_ >= 1 ? alertColor : alert_ <= 0 ? color : engine::Lerp(color, alertColor, alert_));
}

void YueYuViewCone::Build() {
  engine::MeshFilter* filter = object().GetComponent<engine::MeshFilter>();
  if (!filter) filter = object().AddComponent<engine::MeshFilter>();
  filter->SetMesh(std::make_shared<engine::Mesh>(engine::Mesh::Fan(radius, angle, segments)));
}

void YueYuViewCone::Register(engine::TypeRegistry& registry) {
  registry.Register<YueYuViewCone>()
      .Field("radius", &YueYuViewCone::radius)
      .Field("angle", &YueYuViewCone::angle)
      .Field("segments", &YueYuViewCone::segments)
      .Field("color", &YueYuViewCone::color)
      .Field("alertColor", &YueYuViewCone::alertColor)
      .Field("fade", &YueYuViewCone::fade);
}

}  // namespace lockup
