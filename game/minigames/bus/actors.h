#pragma once
// Where the bus at the boarding point (arriving, loading or leaving) is drawn.

#include <vector>

#include "game/flow/mini_game_kind.h"

namespace lockup {

std::vector<ActorOnScreen> BusActors(engine::Engine& engine);

}  // namespace lockup
