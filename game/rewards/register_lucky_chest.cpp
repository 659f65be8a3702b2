#include "game/registration.h"

namespace lockup {

// The types of the lucky chest.
void RegisterLuckyChest(engine::Engine&) {}

}  // namespace lockup
