// The autoplay bot follows the coin's cup with its eyes and taps it, in every variant.
#include "cups_fixture.h"

#include "game/flow/mini_game_kind.h"
#include "game/minigames/person_reaction.h"

using namespace lockup;
using namespace lockup::testing;

TEST(CupsBot, FollowsTheCoinInEveryVariantForTheSeeds) {
  for (auto [level, variant] : CupLevels()) {
    int wins = 0;
    for (uint64_t seed = 1; seed <= 10; ++seed) {
      SCOPED_TRACE("variant " + std::to_string(variant) + " seed " + std::to_string(seed));
      Shuffle s(level, seed);
      s.StartPlaying();
      std::unique_ptr<AutoplayBot> bot = MiniGameKinds::MakeBot(4);
      ASSERT_TRUE(bot) << "the cup kind has a bot";
      s.PlayWithBot(*bot, 30);
      if (s.Won()) ++wins;
      EXPECT_EQ(bot->Summary(), "tapped the followed cup");
    }
    EXPECT_GE(wins, 9) << "variant " << variant;
  }
}

// A finger that lands beside the cup chooses nothing; the hint keeps asking and the bot taps again
// until a cup is chosen.
TEST(CupsBot, TapsAgainWhenItsFingerMissedTheCups) {
  BotSkill shaky = BotSkill::Ranked().front();
  shaky.aimError = 4;  // most taps land off the cup
  const auto [level, variant] = CupLevels().front();
  for (uint64_t seed = 1; seed <= 3; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    Shuffle s(level, seed);
    BotSkill::Set(s.h.engine(), shaky);
    s.StartPlaying();
    std::unique_ptr<AutoplayBot> bot = MiniGameKinds::MakeBot(4);
    EXPECT_TRUE(s.PlayWithBot(*bot, 60)) << "a cup was chosen in the end";
  }
}
