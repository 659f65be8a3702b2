#pragma once
// Where the prisoner, the sketches of the postures and the viewfinder are drawn.

#include <vector>

#include "game/flow/mini_game_kind.h"

namespace lockup {

std::vector<ActorOnScreen> PhotoActors(engine::Engine& engine);

}  // namespace lockup
