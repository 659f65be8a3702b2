#pragma once
// Where the interrogator is drawn, and in the ending scene the player's prisoner too.

#include <vector>

#include "game/flow/mini_game_kind.h"

namespace lockup {

std::vector<ActorOnScreen> DialogueActors(engine::Engine& engine);

}  // namespace lockup
