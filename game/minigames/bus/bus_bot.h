#pragma once
// Plays bus loading for `lockup --autoplay`: holds a finger on the screen's touch area while the
// bus at the boarding point has room and lifts it before the bus would burst, as a careful player
// does. Told to, it overfills one bus on purpose (to reach the second chance).

#include <string>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "game/flow/mini_game_kind.h"

namespace lockup {

class JiCheManager;

class BusBot : public AutoplayBot {
 public:
  // Passengers at which the bot lifts its finger: a well-filled bus, well short of the burst.
  static constexpr int kLiftAt = 50;

  // burstBus: the index of a bus to overfill once (-1: none).
  explicit BusBot(int burstBus = -1) : burstBus_(burstBus) {}

  void Update(engine::Engine& engine) override;
  std::string Summary() const override;

 private:
  void Release(engine::Engine& engine);
  int burstBus_;
  bool holding_ = false;
  engine::Ref<JiCheManager> manager_;
  std::string lifts_;  // the passengers aboard at each lift
  int bursts_ = 0;
  engine::Vec2 at_{0, 0};
};

}  // namespace lockup
