// A bot's reaction time: about a quarter of a second, drawn from the run's seed, kept until used,
// and what it decided happens only once that time has passed.
#include "game/minigames/person_reaction.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/engine.h"

using lockup::PersonReaction;

namespace {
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
  for (int i = 0; i < 60; ++i) {
    e.Frame(kFrame);
    r.Update(e);
  }
  EXPECT_EQ(acted, 1) << "once";
  EXPECT_FALSE(r.Waiting());
  EXPECT_GE(actedAt - decided, delay - 1e-6) << "never before the reaction time";
  EXPECT_LT(actedAt - decided, delay + kFrame + 1e-6) << "at the first frame after it";
}

TEST(PersonReaction, DelaysAreAPersonsAndChangeWithTheSeed) {
  auto firstDelay = [](uint64_t seed, float* second = nullptr) {
    engine::Engine e(seed);
    e.Frame(kFrame);
    PersonReaction r;
    const float first = r.Next(e);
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
  for (int i = 0; i < 60; ++i) {
    e.Frame(kFrame);
    r.Update(e);
  }
  EXPECT_FALSE(acted);
}
