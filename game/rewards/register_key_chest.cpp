#include "game/registration.h"

namespace lockup {

// The types of the key chest.
void RegisterKeyChest(engine::Engine&) {}

}  // namespace lockup
