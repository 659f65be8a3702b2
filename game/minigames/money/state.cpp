/*
 * Gives a patrol state its name, or "?" for an unknown value.
 */
#include "game/minigames/money/state.h"

namespace lockup {

std::string_view StateName(State state) {
  const int i = int(state);
  return i >= 0 && i < 3 ? engine::EnumNames<State>::kNames[size_t(i)] : "?";
}

}  // namespace lockup
