#pragma once
// Plays the slap fight for `lockup --autoplay`: taps the screen's touch area through the pointer
// input when the needle is close to the centre, as a good player does.

#include <string>

#include "game/flow/mini_game_kind.h"

namespace lockup {

class SlapBot : public AutoplayBot {
 public:
  // Degrees from the centre within which the bot taps.
  static constexpr float kAim = 5;

  void Update(engine::Engine& engine) override;
  std::string Summary() const override;

 private:
  int grades_[3] = {0, 0, 0};
};

}  // namespace lockup
