#pragma once
// Plays line matching for `lockup --autoplay` through the pointer, as a player who sees which
// pictures belong together: a reaction time after the board is still, it presses on the first
// left picture without a green line, drags to its partner where it is drawn and lets go.

#include <string>

#include "engine/core/math.h"
#include "game/flow/mini_game_kind.h"
#include "game/minigames/person_reaction.h"

namespace lockup {

class LinesBot : public AutoplayBot {
 public:
  static constexpr int kDragFrames = 24;  // about 0.4 s from picture to picture

  void Update(engine::Engine& engine) override;
  std::string Summary() const override;

 private:
  PersonReaction reaction_;
  bool dragging_ = false;
  int frame_ = 0;
  engine::Vec2 from_{0, 0}, to_{0, 0};
  int lines_ = 0;
};

}  // namespace lockup
