#pragma once
// Plays darts for `lockup --autoplay`, from what the screen shows: the marker over the board, the
// score against the target, the lit dart icons and the dart back in the hand. It follows the
// marker, predicts where it will be a reaction time later (from its speed and its turn), reads that spot's points off the
// board, and taps when they keep the target within reach of the darts left.

#include <optional>
#include <string>
#include <vector>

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

  static constexpr float kBeat = 0.5f;     // seconds: jumps closer than this are the marker's own speed
  static constexpr float kJump = 1500;     // screen pixels a second: faster is the path's jump
  static constexpr float kMargin = 0.05f;  // seconds either side of the predicted tap
  static constexpr float kRoom = 7;       // screen pixels round the predicted spot
  static constexpr float kSettle = 0.45f;  // seconds the hand holds its new dart before a throw
  static constexpr float kPatience = 40;   // seconds of waiting for a good spot before a person just throws

 private:
  PersonReaction reaction_;
  // The marker's last screen positions, newest first, one a frame (cleared when it jumps).
  std::vector<engine::Vec2> seen_;
  bool tapped_ = false;  // a tap is on its way or has just landed, until the hand is seen empty
  double tappedAt_ = -1;
  double heldSince_ = -1;
  double lastJump_ = -1, jumpEvery_ = -1;
  double waitingSince_ = -1;
  int throws_ = 0;
  int points_ = 0;
  std::vector<int> aimed_;
};

}  // namespace lockup
