#pragma once
// Where the slap fight's rival is drawn.

#include <vector>

#include "game/flow/mini_game_kind.h"

namespace lockup {

std::vector<ActorOnScreen> SlapActors(engine::Engine& engine);

}  // namespace lockup
