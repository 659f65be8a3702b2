#pragma once
// A person's reaction time, for the autoplay bots: what a bot decides from the screen lands a
// reaction time later (about a quarter of a second, drawn from the run's seed), so a bot's win
// shows that a person could win. A bot that times a moving target predicts it `Next()` ahead.
//
// A skill (`novice`, `casual`, `expert`, for the difficulty report) sets the delay's spread and
// adds a person's error: bots add `TimingError()` to when a timed act lands (`Later(..., error)`)
// and `AimError()` to where they aim. The default, `person`, is `--autoplay`'s: a person's delay
// and no error.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/random.h"

namespace engine {
class Engine;
}

namespace lockup {

struct BotSkill {
  std::string name;
  float mean = 0;         // reaction delay, seconds
  float spread = 0;       // either side of the mean
  float timingError = 0;  // seconds: how far off a timed act typically lands (one standard deviation)
  float aimError = 0;     // fraction of the target's half size: how far off an aimed point typically lands

  static const BotSkill& Person();
  // novice, casual, expert: from the least to the most able.
  static const std::vector<BotSkill>& Ranked();
  static std::optional<BotSkill> Named(const std::string& name);
  // The skill the bots of this engine play at (Person unless set).
  static const BotSkill& Of(engine::Engine& engine);
  static void Set(engine::Engine& engine, const BotSkill& skill);
};

class PersonReaction {
 public:
  static constexpr float kMean = 0.25f;    // seconds
  static constexpr float kSpread = 0.06f;  // either side of the mean

  // The delay the next reaction takes, drawn once and kept until it is used.
  float Next(engine::Engine& engine);
  // Runs `act` once the next reaction time, plus `error` seconds (a `TimingError()`), has
  // passed (wall time: a paused game still reacts).
  void Later(engine::Engine& engine, std::function<void()> act, float error = 0);
  // Runs the reactions that are due; call every frame.
  void Update(engine::Engine& engine);
  // A reaction is on its way.
  bool Waiting() const { return !pending_.empty(); }
  void Cancel() { pending_.clear(); }

  // A person's errors at the engine's skill, drawn from the seed: seconds early (negative) or late,
  // and an offset in units of the target's half size (zero for `person`).
  float TimingError(engine::Engine& engine);
  engine::Vec2 AimError(engine::Engine& engine);

 private:
  void SeedOnce(engine::Engine& engine);
  // About normal, mean 0 and standard deviation 1, cut at 3.
  float Normal();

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
