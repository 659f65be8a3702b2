/*
 * Finds the Dragger to forward to when the widget starts, unless one is already set; with none
 * found, its drags go nowhere.
 */
#include "game/rewards/drag_target.h"

#include "engine/content/registry.h"
#include "engine/core/scene_object.h"

namespace lockup {

void DragTarget::Start() {
  if (!dragger) dragger = object().GetComponentInParent<Dragger>();
}

void DragTarget::Register(engine::TypeRegistry& registry) {
  registry.Register<DragTarget>().Field("dragger", &DragTarget::dragger);
}

}  // namespace lockup
