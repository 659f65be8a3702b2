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
  static constexpr float kInside = 0.07f;  // metres from the bin's middle that count as on target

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
  engine::Ref<engine::Rigidbody> flying_;
  int throws_ = 0;
};

}  // namespace lockup
