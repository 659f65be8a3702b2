#pragma once
// Plays the money throw for `lockup --autoplay` through the pointer input, as a careful player
// does: leans out only while no officer warns or looks near the player, holds the finger so the
// reticle sits on the next unpaid inmate until he is paid, and pulls back at every warning.

#include <string>

#include "engine/core/math.h"
#include "game/flow/mini_game_kind.h"

namespace lockup {

class ZhaoYuYouManager;

class MoneyBot : public AutoplayBot {
 public:
  // Degrees beyond an officer's sight range that still count as too near.
  static constexpr float kSightMargin = 8;

  void Update(engine::Engine& engine) override;
  std::string Summary() const override;

  // No officer warns, turns, or looks within reach of the player.
  static bool Safe(const ZhaoYuYouManager& m);

 private:
  bool pressing_ = false;
  bool measured_ = false;
  engine::Vec2 finger_{0, 0};
  engine::Vec2 offset_{0, 0};  // from the finger to the reticle, in screen pixels
  int leans_ = 0, pullBacks_ = 0;
};

}  // namespace lockup
