#pragma once
// The game as the engine sees it: its title, save folder, first scene and what it installs.

#include <vector>

#include "engine/app/app.h"
#include "game/flow/mini_game_kind.h"

namespace lockup {

engine::GameDefinition Definition();

// Kinds a test adds to those the build collected; every later run installs them too.
std::vector<MiniGameKind>& ExtraKinds();

}  // namespace lockup
