// The autoplay bot loads every bus variant with the same finger a player uses, and, told to,
// bursts a bus on purpose and goes on after the second chance.
#include "bus_fixture.h"

#include <set>

#include "game/flow/mini_game_kind.h"
#include "game/minigames/bus/bus_bot.h"

using namespace lockup;
using namespace lockup::testing;

namespace {
// Runs the bot until the result screen shows; true when it shows.
bool PlayUntilResult(Yard& y, AutoplayBot& bot, double timeout = 40) {
  return y.h.RunUntil(
      [&] {
        bot.Update(y.h.engine());
        return y.h.Find("Canvas/Final") != nullptr;
      },
      timeout);
}
}  // namespace

// Seeds 1..10 each give the bot another reaction time (and the crowd another start), so it lifts
// at other counts; it wins every variant with at least nine of them and never bursts a bus.
TEST(BusBot, WinsEveryVariantWithAPersonsReactionTimeForNineSeedsOfTen) {
  for (const char* asset : {"Level_5_1", "Level_5_2"}) {
    SCOPED_TRACE(asset);
    const int level = LevelOf(asset);
    ASSERT_GT(level, 0);
    int wins = 0;
    std::set<std::string> summaries;
    for (uint64_t seed = 1; seed <= 10; ++seed) {
      Yard y(level, 0, seed);
      y.StartPlaying();
      std::unique_ptr<AutoplayBot> bot = MiniGameKinds::MakeBot(5);
      ASSERT_TRUE(bot) << "the bus kind has a bot";
      ASSERT_TRUE(PlayUntilResult(y, *bot));
      const bool won = y.h.WaitUntilShown("Canvas/Final/Completed", 1);
      wins += won;
      summaries.insert(bot->Summary());
      EXPECT_EQ(bot->Summary().find("burst"), std::string::npos) << "seed " << seed << ": " << bot->Summary();
      if (won) {
        EXPECT_EQ(y.StoredLevel(), level + 1);
      }
    }
    EXPECT_GE(wins, 9);
    EXPECT_GE(summaries.size(), 3u) << "the seeds change when the bot lifts";
  }
}

TEST(BusBot, ReadsTheCounters) {
  struct Case {
    const char* text;
    int count;
  } cases[] = {{"37 / 55", 37}, {"56 / 55", 56}, {"12 LEFT", 12}, {"0 LEFT", 0}, {"LEFT", -1}, {"", -1}};
  for (const Case& c : cases) EXPECT_EQ(BusBot::ReadCount(c.text), c.count) << c.text;
}

// The finger goes down a person's reaction time after the bus is seen standing at the boarding
// point with its door open, never while it waits out of view or drives in.
TEST(BusBot, HoldsAReactionTimeAfterTheDoorIsSeenOpen) {
  Yard y(LevelOf("Level_5_1"));
  y.StartPlaying();
  BusBot bot;
  double openAt = -1, pressedAt = -1;
  y.h.RunUntil(
      [&] {
        bot.Update(y.h.engine());
        const double now = y.h.engine().clock().time();
        QiuChe* bus = y.m().CurrentBus();
        if (openAt < 0 && bus && bus->object().activeInHierarchy() &&
            bus->transform().localPosition().x == JiCheManager::kStopX &&
            bus->door->transform().localPosition().x == QiuChe::kDoorOpenX)
          openAt = now;
        if (pressedAt < 0 && y.m().isPressed) pressedAt = now;
        return pressedAt >= 0;
      },
      5);
  ASSERT_GE(openAt, 0) << "the door opened";
  ASSERT_GE(pressedAt, 0) << "the bot held";
  EXPECT_GE(pressedAt - openAt, PersonReaction::kMean - PersonReaction::kSpread);
  EXPECT_LE(pressedAt - openAt, PersonReaction::kMean + PersonReaction::kSpread + 0.05);
}

TEST(BusBot, BurstingABusOnPurposeReachesTheSecondChanceAndGoesOn) {
  const int level = LevelOf("Level_5_2");
  Yard y(level);
  y.StartPlaying();
  BusBot bot(/*burstBus=*/0);
  ASSERT_TRUE(PlayUntilResult(y, bot));
  ASSERT_TRUE(y.h.WaitUntilShown("Canvas/Final/BtnAdRetry", 2));
  EXPECT_EQ(y.global().JiCheData.index, 0);
  EXPECT_EQ(y.global().JiCheData.people, 120 - JiCheManager::kBurstAt);
  y.TakeSecondChance();
  EXPECT_EQ(y.m().YardCount(), 120 - JiCheManager::kBurstAt);
  ASSERT_TRUE(PlayUntilResult(y, bot));
  ASSERT_TRUE(y.h.WaitUntilShown("Canvas/Final/Completed", 1)) << bot.Summary();
  EXPECT_NE(bot.Summary().find("1 burst on purpose"), std::string::npos) << bot.Summary();
  EXPECT_EQ(y.StoredLevel(), level + 1);
}
