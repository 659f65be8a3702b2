#include "game/registration.h"

namespace lockup {

// The types of skins and the character preview.
void RegisterSkins(engine::Engine&) {}

}  // namespace lockup
