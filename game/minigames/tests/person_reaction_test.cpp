// A bot's reaction time: about a quarter of a second, drawn from the run's seed, kept until used,
// and what it decided happens only once that time has passed.
#include "game/minigames/person_reaction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/core/engine.h"

using lockup::PersonReaction;

namespace {
// Steps an engine by hand, one sixtieth of a second at a time, and where a test waits for an
// action it calls Update itself after each frame. Next shows the delay, Later takes an action and
// uses that delay up, and Update runs the action once the clock has moved far enough. The skill
// tests set a BotSkill on the engine and read its effect through the same calls.
constexpr double kFrame = 1.0 / 60;
}

TEST(PersonReaction, ActsOnceItsReactionTimeHasPassed) {
  engine::Engine e(3);
  e.Frame(kFrame);
  PersonReaction r;
  const float delay = r.Next(e);
  EXPECT_EQ(r.Next(e), delay) << "drawn once, kept until used";
  int acted = 0;
  const double decided = e.clock().realTime();
  double actedAt = -1;
  r.Later(e, [&] {
    ++acted;
    actedAt = e.clock().realTime();
  });
  EXPECT_TRUE(r.Waiting());
  // Sixty frames make one second, so Update goes on being called after the action has run and a
  // second run would be counted.
  for (int i = 0; i < 60; ++i) {
    e.Frame(kFrame);
    r.Update(e);
  }
  EXPECT_EQ(acted, 1) << "once";
  EXPECT_FALSE(r.Waiting());
  EXPECT_GE(actedAt - decided, delay - 1e-6) << "never before the reaction time";
  // Update looks once a frame, so the action can be late by part of one: a delay of 0.255 s is
  // 15.3 frames and runs at the 16th, at about 0.267 s.
  EXPECT_LT(actedAt - decided, delay + kFrame + 1e-6) << "at the first frame after it";
}

TEST(PersonReaction, DelaysAreAPersonsAndChangeWithTheSeed) {
  auto firstDelay = [](uint64_t seed, float* second = nullptr) {
    engine::Engine e(seed);
    e.Frame(kFrame);
    PersonReaction r;
    const float first = r.Next(e);
    // Uses up the first draw; without it the next call to Next would return the same delay.
    r.Later(e, [] {});
    if (second) *second = r.Next(e);
    return first;
  };
  std::set<float> firsts;
  for (uint64_t seed = 1; seed <= 10; ++seed) {
    float second = 0;
    const float first = firstDelay(seed, &second);
    firsts.insert(first);
    EXPECT_NE(second, first) << "a new draw after one is used";
    for (float d : {first, second}) {
      EXPECT_GE(d, PersonReaction::kMean - PersonReaction::kSpread);
      EXPECT_LE(d, PersonReaction::kMean + PersonReaction::kSpread);
    }
    EXPECT_EQ(firstDelay(seed), first) << "the same seed reacts the same";
  }
  EXPECT_GE(firsts.size(), 9u) << "the seeds give different reaction times";
}

TEST(PersonReaction, ACancelledReactionNeverHappens) {
  engine::Engine e(1);
  PersonReaction r;
  bool acted = false;
  r.Later(e, [&] { acted = true; });
  r.Cancel();
  // The wait gives the action time to run; without it the test would pass even if Cancel did
  // nothing.
  for (int i = 0; i < 60; ++i) {
    e.Frame(kFrame);
    r.Update(e);
  }
  EXPECT_FALSE(acted);
}

TEST(PersonReaction, ASkillSetsTheDelayAndAPersonsErrorsWhichGrowFromExpertToNovice) {
  using lockup::BotSkill;
  // The mean size of each error over many draws, and every delay in the skill's range.
  struct Sizes {
    float timing = 0, aim = 0;
  };
  auto measure = [](const BotSkill& skill) {
    engine::Engine e(7);
    // Set before the first draw, and with the same seed for each skill, so the sizes differ by
    // skill alone.
    BotSkill::Set(e, skill);
    e.Frame(kFrame);
    PersonReaction r;
    Sizes s;
    constexpr int kDraws = 400;
    for (int i = 0; i < kDraws; ++i) {
      const float d = r.Next(e);
      EXPECT_GE(d, skill.mean - skill.spread) << skill.name;
      EXPECT_LE(d, skill.mean + skill.spread) << skill.name;
      r.Later(e, [] {});
      // The absolute value keeps early and late errors from cancelling: -0.1 and 0.1 average to
      // 0.1, not 0.
      s.timing += std::abs(r.TimingError(e)) / kDraws;
      s.aim += glm::length(r.AimError(e)) / kDraws;
    }
    return s;
  };
  const Sizes person = measure(BotSkill::Person());
  EXPECT_EQ(person.timing, 0) << "--autoplay's bots add no error";
  EXPECT_EQ(person.aim, 0);
  const auto& ranked = BotSkill::Ranked();
  ASSERT_EQ(ranked.size(), 3u);
  std::vector<Sizes> sizes;
  for (const BotSkill& s : ranked) sizes.push_back(measure(s));
  for (size_t i = 0; i + 1 < ranked.size(); ++i) {
    EXPECT_GT(ranked[i].mean, ranked[i + 1].mean) << ranked[i].name << " reacts slower";
    EXPECT_GT(sizes[i].timing, sizes[i + 1].timing) << ranked[i].name << " times worse";
    EXPECT_GT(sizes[i].aim, sizes[i + 1].aim) << ranked[i].name << " aims worse";
  }
  for (size_t i = 0; i < ranked.size(); ++i) {
    EXPECT_GT(sizes[i].timing, 0.5f * ranked[i].timingError) << ranked[i].name << ": the error is drawn at its size";
    EXPECT_LT(sizes[i].timing, 1.2f * ranked[i].timingError) << ranked[i].name;
  }
}

TEST(PersonReaction, SkillsAreFoundByNameAndAnUnknownNameIsNone) {
  using lockup::BotSkill;
  for (const char* name : {"novice", "casual", "expert", "person"}) {
    auto s = BotSkill::Named(name);
    // Stops the test here, as the next line dereferences the result.
    ASSERT_TRUE(s) << name;
    EXPECT_EQ(s->name, name);
  }
  EXPECT_FALSE(BotSkill::Named("Expert"));
  EXPECT_FALSE(BotSkill::Named(""));
  engine::Engine e(1);
  EXPECT_EQ(BotSkill::Of(e).name, "person") << "unless set";
}
