/*
 * Delays a bot's decisions and adds aiming and timing errors to them, at a skill kept with the
 * engine. Later() stamps an act with its due time and queues it, and Update() runs the acts whose
 * time has come, so a queued act waits until Update() is called. The draws come from one private
 * random stream, seeded at the first of them. The skill is read at each draw, so changing it does
 * not alter a delay that is already held.
 */
#include "game/minigames/person_reaction.h"

#include <algorithm>
#include <utility>

#include "engine/core/engine.h"

namespace lockup {

namespace {
// The engine's bot skill, kept with the engine (a run sets it once, before the bots play).
struct SkillSetting : engine::Subsystem {
  BotSkill skill = BotSkill::Person();
};
}  // namespace

const BotSkill& BotSkill::Person() {
  static const BotSkill person{"person", PersonReaction::kMean, PersonReaction::kSpread, 0, 0};
  return person;
}

const std::vector<BotSkill>& BotSkill::Ranked() {
  static const std::vector<BotSkill> skills = {
      {"novice", 0.40f, 0.12f, 0.09f, 0.45f},
      {"casual", 0.30f, 0.08f, 0.045f, 0.25f},
      {"expert", 0.24f, 0.05f, 0.015f, 0.08f},
  };
  return skills;
}

std::optional<BotSkill> BotSkill::Named(const std::string& name) {
  if (name == Person().name) return Person();
  for (const BotSkill& s : Ranked())
    if (s.name == name) return s;
  return std::nullopt;
}

const BotSkill& BotSkill::Of(engine::Engine& engine) {
  const SkillSetting* setting = engine.Find<SkillSetting>();
  return setting ? setting->skill : Person();
}

void BotSkill::Set(engine::Engine& engine, const BotSkill& skill) {
  SkillSetting* setting = engine.Find<SkillSetting>();
  if (!setting) setting = &engine.Add<SkillSetting>();
  setting->skill = skill;
}

void PersonReaction::SeedOnce(engine::Engine& engine) {
  if (seeded_) return;
  seeded_ = true;
  // Its own stream: the game's random source draws the same with or without a bot. The frame the
  // bot starts on tells one level of the run from the next.
  random_.Seed(engine.random().seed() * 0x9E3779B97F4A7C15ull + engine.clock().frameCount());
}

float PersonReaction::Next(engine::Engine& engine) {
  SeedOnce(engine);
  // A negative next_ means no delay is held. A bot can call Next() to predict a target, and the
  // following Later() uses that same value. For `person` the draw lies between 0.25 - 0.06 = 0.19
  // and 0.25 + 0.06 = 0.31 seconds.
  if (next_ < 0) {
    const BotSkill& skill = BotSkill::Of(engine);
    next_ = random_.Range(skill.mean - skill.spread, skill.mean + skill.spread);
  }
  return next_;
}

void PersonReaction::Later(engine::Engine& engine, std::function<void()> act, float error) {
  // A negative error can outweigh the delay: 0.19 with an error of -0.25 is cut to 0, so the act
  // is due at once.
  pending_.push_back({engine.clock().realTime() + std::max(0.0f, Next(engine) + error), std::move(act)});
  next_ = -1;
}

void PersonReaction::Update(engine::Engine& engine) {
  const double now = engine.clock().realTime();
  // Due acts are moved out of pending_ before the first one runs, because an act may call Later()
  // or Cancel() and change the list during the walk. They run in the order they were queued, not
  // by due time.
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

// A uniform draw from -1 to 1 has variance 1/3, so the sum of three has variance 1 and stays
// within 3 of zero.
float PersonReaction::Normal() { return random_.Range(-1.f, 1.f) + random_.Range(-1.f, 1.f) + random_.Range(-1.f, 1.f); }

float PersonReaction::TimingError(engine::Engine& engine) {
  SeedOnce(engine);
  const float sd = BotSkill::Of(engine).timingError;
  return sd > 0 ? sd * Normal() : 0;
}

engine::Vec2 PersonReaction::AimError(engine::Engine& engine) {
  SeedOnce(engine);
  const float sd = BotSkill::Of(engine).aimError;
  if (sd <= 0) return {0, 0};
  // x is drawn in its own statement because C++ leaves the order of evaluating arguments open;
  // this way a seed gives the same x and y with every compiler.
  const float x = Normal();
  return sd * engine::Vec2(x, Normal());
}

}  // namespace lockup
