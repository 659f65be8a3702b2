/*
 * Registers the drag component with no fields; its callbacks are not content data.
 */
#include "game/rewards/dragger.h"

#include "engine/content/registry.h"

namespace lockup {

void Dragger::Register(engine::TypeRegistry& registry) { registry.Register<Dragger>(); }

}  // namespace lockup
