#pragma once
// Where the cups, the coin while it shows and the dealer's hands are drawn.

#include <vector>

#include "game/flow/mini_game_kind.h"

namespace lockup {

std::vector<ActorOnScreen> CupsActors(engine::Engine& engine);

}  // namespace lockup
