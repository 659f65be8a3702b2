#pragma once
// Plays the escape for `lockup --autoplay` from what the screen shows, through the pointer: while
// no "!" stands over the guard and his cone is not red, and the marked next spot lies behind him,
// it taps the touch area a person's reaction time later. It never knows when he will look back.

#include <string>

#include "game/flow/mini_game_kind.h"
#include "game/minigames/person_reaction.h"

namespace lockup {

class EscapeBot : public AutoplayBot {
 public:
  // How far behind the guard (along the way he faces) the marked spot must lie.
  static constexpr float kBehind = 1.5f;

  void Update(engine::Engine& engine) override;
  std::string Summary() const override;

 private:
  PersonReaction reaction_;
  int taps_ = 0;
};

}  // namespace lockup
