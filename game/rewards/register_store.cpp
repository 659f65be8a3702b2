/*
 * Hands the engine's one type registry to the static Register of each store component in turn; a
 * component added to the store needs its own call here.
 */
#include "engine/content/registry.h"
#include "engine/core/engine.h"
#include "game/rewards/registration.h"
#include "game/rewards/drag_target.h"
#include "game/rewards/dragger.h"
#include "game/rewards/store_grid.h"
#include "game/rewards/ui_store.h"

namespace lockup {

// The types of the store.
void RegisterStore(engine::Engine& engine) {
  auto& registry = engine.Get<engine::TypeRegistry>();
  Dragger::Register(registry);
  DragTarget::Register(registry);
  StoreGrid::Register(registry);
  UIStore::Register(registry);
}

}  // namespace lockup
