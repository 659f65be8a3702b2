// The autoplay bot, deciding only from what the screen shows and tapping a person's reaction time
// later (drawn from the seed), wins every variant; a player who does nothing runs out of time.
#include "escape_fixture.h"

#include "game/minigames/escape/escape_bot.h"

using namespace lockup;
using namespace lockup::testing;

TEST(EscapeBot, WinsEveryVariantWithAPersonsReactionForSeedsOneToTen) {
  for (auto [level, variant] : EscapeLevels()) {
    int wins = 0;
    for (uint64_t seed = 1; seed <= 10; ++seed) {
      SCOPED_TRACE("variant " + std::to_string(variant) + " seed " + std::to_string(seed));
      Escape e(level, {}, {}, seed);
      ASSERT_TRUE(MiniGameKinds::MakeBot(10)) << "the escape kind has a bot";
      e.StartPlaying();
      if (e.BotPlaysTo("Canvas/Final/Completed")) ++wins;
      EXPECT_FALSE(e.m().IsGameOver) << "never caught";
    }
    EXPECT_EQ(wins, 10) << "variant " << variant;
  }
}

TEST(EscapeBot, APlayerWhoDoesNothingLoses) {
  for (auto [level, variant] : EscapeLevels()) {
    SCOPED_TRACE(variant);
    Escape e(level);
    e.StartPlaying();
    ASSERT_TRUE(e.h.WaitUntilShown("Canvas/Final/Failed", e.m().gameTime + 4));
    EXPECT_EQ(e.m().hideIndex, 1) << "never moved";
  }
}
