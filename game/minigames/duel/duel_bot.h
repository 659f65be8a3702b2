#pragma once
// Plays the duel for `lockup --autoplay` through the pointer, as a player does, from what the
// screen shows: it remembers each drawn aim line, and once the line goes (the object is thrown)
// drags to lean away from the side the line passed; it lets go when every object has flown past
// the defender, and taps when the throw-back hint shows. What it decides lands a person's reaction
// time later.

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "game/flow/mini_game_kind.h"
#include "game/minigames/person_reaction.h"

namespace lockup {

class Defender;
class DuoZiDanManager;
class Weapon;

class DuelBot : public AutoplayBot {
 public:
  static constexpr int kDragFrames = 6;
  // An object drawn this far behind the defender has flown past him.
  static constexpr float kPastDefender = 0.5f;

  void Update(engine::Engine& engine) override;
  std::string Summary() const override;

  // How far a full lean takes the head sideways.
  static constexpr float kLeanReach = 0.7f;

  // The side to lean to (-1 the defender's left, +1 its right) that keeps the head further from
  // the object's path, the drawn line and its run-on included.
  static int SafeSide(const Weapon& weapon, const Defender& defender);

 private:
  // The side the screen asks for: 0 to stand upright, else the side away from the nearest object
  // thrown along a line seen drawn and not yet past the defender.
  int WantedSide(DuoZiDanManager& m, const Defender& d);
  void Lean(engine::Engine& engine, int side);
  void Press(engine::Engine& engine, engine::Vec2 at);
  void Release(engine::Engine& engine);

  PersonReaction reaction_;
  std::vector<engine::Ref<Weapon>> seenLines_;  // objects whose aim line was drawn
  int planned_ = 0;       // the side last decided on (reaching the finger a reaction later)
  bool tapPlanned_ = false;
  bool holding_ = false;
  int side_ = 0;  // -1 leaning left, +1 right
  int movesLeft_ = 0;
  engine::Vec2 finger_{0, 0};
  float step_ = 0;
  int dodges_ = 0, throws_ = 0;
};

}  // namespace lockup
