// The autoplay bot wins every variant from a fresh save with the same taps a player makes.
#include "escape_fixture.h"

#include "game/minigames/escape/escape_bot.h"

using namespace lockup;
using namespace lockup::testing;

TEST(EscapeBot, WinsEveryVariantForEverySeed) {
  for (auto [level, variant] : EscapeLevels()) {
    int wins = 0;
    for (uint64_t seed = 1; seed <= 3; ++seed) {
      SCOPED_TRACE("variant " + std::to_string(variant) + " seed " + std::to_string(seed));
      Escape e(level, {}, {}, seed);
      ASSERT_TRUE(MiniGameKinds::MakeBot(10)) << "the escape kind has a bot";
      e.StartPlaying();
      if (e.BotPlaysTo("Canvas/Final/Completed")) ++wins;
      EXPECT_FALSE(e.m().IsGameOver) << "never caught";
    }
    EXPECT_EQ(wins, 3);
  }
}
