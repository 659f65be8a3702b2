/*
 * Eases a blend value towards 1 while the parent guard's IsTurnBack is set and back towards 0
 * otherwise, and tints the fan to match. Update writes a tint only when the value changes, so
 * OnAwake has to set the first one.
 */
#include "game/minigames/escape/yue_yu_view_cone.h"

#include <algorithm>

#include "engine/content/registry.h"
#include "engine/core/engine.h"
#include "engine/render/field_of_vision.h"
#include "game/minigames/escape/yu_jing.h"

namespace lockup {

engine::FieldOfVisionRenderer* YueYuViewCone::fan() const {
  return object().GetComponent<engine::FieldOfVisionRenderer>();
}

void YueYuViewCone::OnAwake() {
  if (engine::FieldOfVisionRenderer* f = fan()) f->SetTint(color);
}

void YueYuViewCone::Update() {
  const YuJing* guard = object().GetComponentInParent<YuJing>();
  const float target = guard && guard->IsTurnBack ? 1.0f : 0.0f;
  // With fade 0.2, a 0.05 s frame moves the blend by 0.25; a fade of zero or less switches in one
  // frame.
  const float step = fade > 0 ? engine().clock().deltaTime() / fade : 1.0f;
  const float next = target > alert_ ? std::min(alert_ + step, target) : std::max(alert_ - step, target);
  if (next == alert_) return;
  alert_ = next;
  if (engine::FieldOfVisionRenderer* f = fan())
    f->SetTint(alert_ >= 1 ? alertColor : alert_ <= 0 ? color : engine::Lerp(color, alertColor, alert_));
}

void YueYuViewCone::Register(engine::TypeRegistry& registry) {
  registry.Register<YueYuViewCone>()
      .Field("color", &YueYuViewCone::color)
      .Field("alertColor", &YueYuViewCone::alertColor)
      .Field("fade", &YueYuViewCone::fade);
}

}  // namespace lockup
