#pragma once
// Where the duel's attackers of the wave and the objects in the air are drawn.

#include <vector>

#include "game/flow/mini_game_kind.h"

namespace lockup {

std::vector<ActorOnScreen> DuelActors(engine::Engine& engine);

}  // namespace lockup
