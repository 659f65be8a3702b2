#pragma once
// Where the rubbish throw's bin on show, a piece in flight and the end of the aim line are drawn.

#include <vector>

#include "game/flow/mini_game_kind.h"

namespace lockup {

std::vector<ActorOnScreen> RubbishActors(engine::Engine& engine);

}  // namespace lockup
