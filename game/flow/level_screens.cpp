/*
 * Holds the registered screens as a component reference and casts it on each request, so a caller
 * gets null once they are gone.
 */
#include "game/flow/level_screens.h"

#include "engine/core/component.h"

namespace lockup {

LevelScreens* LevelScreens::Current() { return dynamic_cast<LevelScreens*>(current_.get()); }

void LevelScreens::Set(engine::Component* screens) { current_ = screens; }

}  // namespace lockup
