#include "game/minigames/person_reaction.h"

#include <utility>

#include "engine/core/engine.h"

namespace lockup {

void PersonReaction::SeedOnce(engine::Engine& engine) {
  if (seeded_) return;
  seeded_ = true;
  // Its own stream: the game's random source draws the same with or without a bot. The frame the
  // bot starts on tells one level of the run from the next.
  random_.Seed(engine.random().seed() * 0x9E3779B97F4A7C15ull + engine.clock().frameCount());
}

float PersonReaction::Next(engine::Engine& engine) {
  SeedOnce(engine);
  if (next_ < 0) next_ = random_.Range(kMean - kSpread, kMean + kSpread);
  return next_;
}

void PersonReaction::Later(engine::Engine& engine, std::function<void()> act) {
  pending_.push_back({engine.clock().realTime() + Next(engine), std::move(act)});
  next_ = -1;
}

void PersonReaction::Update(engine::Engine& engine) {
  const double now = engine.clock().realTime();
  std::vector<Pending> due;
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->at <= now) {
      due.push_back(std::move(*it));
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  for (Pending& p : due) p.act();
}

}  // namespace lockup
