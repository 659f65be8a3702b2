#pragma once
// Where the whiteboard's pictures and the line being drawn are.

#include <vector>

#include "game/flow/mini_game_kind.h"

namespace lockup {

std::vector<ActorOnScreen> LinesActors(engine::Engine& engine);

}  // namespace lockup
