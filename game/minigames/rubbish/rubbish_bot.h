#pragma once
// Plays the rubbish throw for `lockup --autoplay` as a person does: it holds a finger on the
// screen and drags while it watches the drawn aim line, turning it towards the bin on show and
// stretching or shortening it until the line ends inside the bin and the bin lights up, then lets
// go a reaction time later. It watches where each piece lands and aims that much the other way
// next time.

#include <optional>
#include <string>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "game/flow/mini_game_kind.h"
#include "game/minigames/person_reaction.h"

namespace engine {
class Rigidbody;
}

namespace lockup {

class RubbishBot : public AutoplayBot {
 public:
  static constexpr float kStep = 24;      // screen pixels the finger moves a frame at most
  static constexpr float kCreep = 1;      // and at least (the screen counts whole pixels)
  static constexpr float kMaxOffset = 0.1f;  // metres off the bin's middle it aims at most
  static constexpr float kStill = 0.3f;      // metres a second: a piece lying still
  static constexpr float kSettled = 0.5f;    // seconds it lies still before the bot looks on
  static constexpr float kPatience = 4;      // seconds it watches a piece at most
  static constexpr float kReadDots = 0.3f;   // seconds to see the dots after a piece went in
  static constexpr float kWall = 0.03f;    // metres the line must end inside the bin's walls
  static constexpr float kRim = 0.24f;     // how high above the catching area the line may strike inside

  void Update(engine::Engine& engine) override;
  std::string Summary() const override;

 private:
  void WatchLanding();
  PersonReaction reaction_;
  bool holding_ = false;
  bool letGo_ = false;
  engine::Vec2 finger_{0};
  engine::Vec2 offset_{0};  // xz: where to aim off the bin's middle, learnt from misses
  engine::Vec3 aimed_{0};
  engine::Vec3 target_{0};
  engine::Ref<engine::Rigidbody> flying_;   // until it comes down: where did it land?
  engine::Ref<engine::Rigidbody> watching_;  // until it lies still: did the bin take it?
  double thrownAt_ = -1;
  float stillFor_ = 0;
  int throws_ = 0;
};

}  // namespace lockup
