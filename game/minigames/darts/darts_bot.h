#pragma once
// Plays darts for `lockup --autoplay`, from what the screen shows: the marker over the board, the
// score against the target, the lit dart icons and the dart back in the hand. It follows the
// marker, predicts where it will be a reaction time later, reads that spot's points off the
// board, and taps when they keep the target within reach of the darts left.

#include <optional>
#include <string>

#include "engine/core/math.h"
#include "game/flow/mini_game_kind.h"
#include "game/minigames/person_reaction.h"

namespace lockup {

class DartsBot : public AutoplayBot {
 public:
  void Update(engine::Engine& engine) override;
  std::string Summary() const override;

  // The points a throw must bring at least: an even share of what is still needed, eased off
  // the longer no such spot has come along (a person stops being picky).
  static int Wanted(int needed, int dartsLeft, float waited);

 private:
  PersonReaction reaction_;
  std::optional<engine::Vec2> last_;
  double waitingSince_ = -1;
  int throws_ = 0;
  int points_ = 0;
};

}  // namespace lockup
