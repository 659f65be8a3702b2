#pragma once
// The game as the engine sees it: its title, save folder, first scene and what it installs.

#include "engine/app/app.h"

namespace lockup {

engine::GameDefinition Definition();

}  // namespace lockup
