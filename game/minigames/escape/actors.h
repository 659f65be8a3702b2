#pragma once
// Where the escape's guard is drawn.

#include <vector>

#include "game/flow/mini_game_kind.h"

namespace lockup {

std::vector<ActorOnScreen> EscapeActors(engine::Engine& engine);

}  // namespace lockup
