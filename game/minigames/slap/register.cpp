#include "game/registration.h"

namespace lockup {

// The types of the slap mini-game.
void RegisterSlap(engine::Engine&) {}

}  // namespace lockup
