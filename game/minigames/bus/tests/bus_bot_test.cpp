// The autoplay bot loads every bus variant with the same finger a player uses, and, told to,
// bursts a bus on purpose and goes on after the second chance.
#include "bus_fixture.h"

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

TEST(BusBot, WinsEveryVariantThroughThePointer) {
  for (const char* asset : {"Level_5_1", "Level_5_2"}) {
    SCOPED_TRACE(asset);
    const int level = LevelOf(asset);
    ASSERT_GT(level, 0);
    Yard y(level);
    y.StartPlaying();
    std::unique_ptr<AutoplayBot> bot = MiniGameKinds::MakeBot(5);
    ASSERT_TRUE(bot) << "the bus kind has a bot";
    ASSERT_TRUE(PlayUntilResult(y, *bot));
    ASSERT_TRUE(y.h.WaitUntilShown("Canvas/Final/Completed", 1)) << bot->Summary();
    EXPECT_EQ(y.StoredLevel(), level + 1);
    EXPECT_EQ(bot->Summary().find("burst"), std::string::npos);
  }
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
