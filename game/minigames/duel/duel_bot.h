#pragma once
// Plays the duel for `lockup --autoplay` through the pointer, as a player does: once an object is
// thrown it drags to lean away from the side its line passes, lets go when the object has flown
// past (the defender straightens), and taps to throw back when the throw-back is allowed.

#include <string>

#include "engine/core/math.h"
#include "game/flow/mini_game_kind.h"

namespace lockup {

class Defender;
class Weapon;

class DuelBot : public AutoplayBot {
 public:
  static constexpr int kDragFrames = 6;
  static constexpr double kTapGap = 0.3;

  void Update(engine::Engine& engine) override;
  std::string Summary() const override;

  // How far a full lean takes the head sideways.
  static constexpr float kLeanReach = 0.7f;

  // The side to lean to (-1 the defender's left, +1 its right) that keeps the head further from
  // the object's path, the drawn line and its run-on included.
  static int SafeSide(const Weapon& weapon, const Defender& defender);

 private:
  void Press(engine::Engine& engine, engine::Vec2 at);
  void Release(engine::Engine& engine);
  bool holding_ = false;
  int side_ = 0;  // -1 leaning left, +1 right
  int movesLeft_ = 0;
  engine::Vec2 finger_{0, 0};
  float step_ = 0;
  double nextTap_ = 0;
  int dodges_ = 0, throws_ = 0;
};

}  // namespace lockup
