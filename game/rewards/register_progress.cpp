#include "game/registration.h"

namespace lockup {

// The types of the character progress screen.
void RegisterProgress(engine::Engine&) {}

}  // namespace lockup
