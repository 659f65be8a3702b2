#pragma once
// What the police search's player watches: the officers still to find while he looks out, and
// the reticle.

#include <vector>

#include "game/flow/mini_game_kind.h"

namespace lockup {

std::vector<ActorOnScreen> PoliceActors(engine::Engine& engine);

}  // namespace lockup
