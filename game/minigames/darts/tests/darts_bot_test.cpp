// The autoplay bot, seeing only the screen, wins every darts level for most seeds.
#include "darts_fixture.h"

#include "game/flow/mini_game_kind.h"
#include "game/minigames/darts/darts_bot.h"

using namespace lockup;
using namespace lockup::testing;

// Each run gets a fresh fixture, so no state carries over between seeds or levels. A game still
// going when the limit of 150 is reached aborts the whole test, while a lost game just goes
// uncounted, which leaves room for one lost seed per level.
TEST(DartsBot, WinsEveryLevelForNineOfTenSeeds) {
  for (const char* asset : {"Level_8_1", "Level_8_2", "Level_8_3"}) {
    int wins = 0;
    for (uint64_t seed = 1; seed <= 10; ++seed) {
      Darts f(asset, seed);
      f.StartPlaying();
      auto bot = std::make_unique<DartsBot>();
      ASSERT_TRUE(bot);
      const bool ended = f.PlayWithBot(*bot, 150);
      ASSERT_TRUE(ended) << asset << " seed " << seed << " never ended: " << bot->Summary();
      f.h.Advance(0.5);
      if (f.Won()) ++wins;
      else {
        // A lost game is printed with its seed and throws.
        std::printf("%s seed %d lost: %s, throws", asset, int(seed), bot->Summary().c_str());
        for (int t : f.m().Throws()) std::printf(" %d", t);
        std::printf("\n");
      }
    }
    EXPECT_GE(wins, 9) << asset;
    std::printf("%s: %d of 10 seeds won\n", asset, wins);
  }
}
