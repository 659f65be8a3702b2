/*
 * Puts a component's ambient, fog and sky values into the shared RenderSettings while it is
 * enabled. OnEnable saves the present settings before Apply overwrites them, and OnDisable puts
 * them back only if a save was made.
 */
#include "engine/render/environment.h"

#include "engine/core/engine.h"

namespace engine {

namespace {
// Has to cover each field that Apply writes; one left out here would keep the component's value
// after it is disabled.
void CopySettings(const RenderSettings& from, RenderSettings& to) {
  to.ambientLight = from.ambientLight;
  to.fog = from.fog;
  to.fogColor = from.fogColor;
  to.fogStartDistance = from.fogStartDistance;
  to.fogEndDistance = from.fogEndDistance;
  to.skyTopColor = from.skyTopColor;
  to.skyHorizonColor = from.skyHorizonColor;
  to.skyBottomColor = from.skyBottomColor;
}
}  // namespace

void RenderEnvironment::OnEnable() {
  if (auto* s = engine().Find<RenderSettings>()) {
    CopySettings(*s, saved_);
    savedValid_ = true;
  }
  Apply();
}

void RenderEnvironment::OnDisable() {
  if (auto* s = engine().Find<RenderSettings>(); s && savedValid_) CopySettings(saved_, *s);
  savedValid_ = false;
}

void RenderEnvironment::Apply() {
  RenderSettings* s = engine().Find<RenderSettings>();
  if (!s) return;
  s->ambientLight = ambientLight;
  s->fog = fog;
  s->fogColor = fogColor;
  s->fogStartDistance = fogStartDistance;
  s->fogEndDistance = fogEndDistance;
  s->skyTopColor = skyTopColor;
  s->skyHorizonColor = skyHorizonColor;
  s->skyBottomColor = skyBottomColor;
}

}  // namespace engine
