#pragma once
// Where the darts board, the aim marker over it and a dart in flight are drawn.

#include <vector>

#include "game/flow/mini_game_kind.h"

namespace lockup {

std::vector<ActorOnScreen> DartsActors(engine::Engine& engine);

}  // namespace lockup
