#pragma once
// Where the dodgeball runners are drawn, in either mode.

#include <vector>

#include "game/flow/mini_game_kind.h"

namespace lockup {

std::vector<ActorOnScreen> DodgeballActors(engine::Engine& engine);

}  // namespace lockup
