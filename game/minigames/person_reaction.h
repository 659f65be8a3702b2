#pragma once
// A person's reaction time, for the autoplay bots: what a bot decides from the screen lands a
// reaction time later (about a quarter of a second, drawn from the run's seed), so a bot's win
// shows that a person could win. A bot that times a moving target predicts it `Next()` ahead.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/random.h"

namespace engine {
class Engine;
}

namespace lockup {

class PersonReaction {
 public:
  static constexpr float kMean = 0.25f;    // seconds
  static constexpr float kSpread = 0.06f;  // either side of the mean

  // The delay the next reaction takes, drawn once and kept until it is used.
  float Next(engine::Engine& engine);
  // Runs `act` once the next reaction time has passed (wall time: a paused game still reacts).
  void Later(engine::Engine& engine, std::function<void()> act);
  // Runs the reactions that are due; call every frame.
  void Update(engine::Engine& engine);
  // A reaction is on its way.
  bool Waiting() const { return !pending_.empty(); }
  void Cancel() { pending_.clear(); }

 private:
  void SeedOnce(engine::Engine& engine);

  struct Pending {
    double at;
    std::function<void()> act;
  };
  engine::Random random_;
  bool seeded_ = false;
  float next_ = -1;
  std::vector<Pending> pending_;
};

}  // namespace lockup
