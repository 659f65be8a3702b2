#pragma once
// Where the money throw's inmates and officers are drawn.

#include <vector>

#include "game/flow/mini_game_kind.h"

namespace lockup {

std::vector<ActorOnScreen> MoneyActors(engine::Engine& engine);

}  // namespace lockup
