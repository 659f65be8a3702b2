#include "game/registration.h"

namespace lockup {

// The types of the store.
void RegisterStore(engine::Engine&) {}

}  // namespace lockup
