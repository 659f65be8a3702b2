#pragma once
// Plays the escape for `lockup --autoplay`: taps the screen's touch area through the pointer
// input only while the guard walks away and the next hiding spot can be reached, still behind
// him, before his next look-back sees anything.

#include <string>

#include "game/flow/mini_game_kind.h"

namespace lockup {

class EscapeBot : public AutoplayBot {
 public:
  // Seconds kept in hand before the guard's eyes are on the corridor again.
  static constexpr float kSpare = 0.25f;
  // How far behind the guard (along his facing) the next spot must lie.
  static constexpr float kBehind = 1.5f;
  // A tap that did not move the prisoner is tried again after this long.
  static constexpr double kRetry = 0.25;

  void Update(engine::Engine& engine) override;
  std::string Summary() const override;

 private:
  int moves_ = 0;
  int tappedFor_ = -1;
  double tappedAt_ = -1;
};

}  // namespace lockup
