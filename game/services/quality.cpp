/*
 * Adjusts the running engine's quality settings in place; when the engine holds none, both
 * functions return without doing anything.
 */
#include "game/services/quality.h"

#include "engine/core/engine.h"
#include "engine/render/render_system.h"

namespace lockup::Quality {

void LowerForWeakDevice() {
  auto* q = engine::Engine::Current().Find<engine::QualitySettings>();
  if (!q) return;
  q->shadows = false;
  q->vSyncCount = 2;
}

void SetShadowDistance(float distance) {
  if (auto* q = engine::Engine::Current().Find<engine::QualitySettings>()) q->shadowDistance = distance;
}

}  // namespace lockup::Quality
