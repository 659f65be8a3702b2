// The autoplay bot drags from each left picture to its partner where they are drawn, through
// the pointer, and wins every variant.
#include "lines_fixture.h"

#include "game/flow/mini_game_kind.h"

using namespace lockup;
using namespace lockup::testing;

TEST(LinesBot, WinsEveryVariantForEverySeed) {
  for (const char* asset : {"Level_6_1", "Level_6_2", "Level_6_3"}) {
    for (uint64_t seed = 1; seed <= 10; ++seed) {
      SCOPED_TRACE(std::string(asset) + " seed " + std::to_string(seed));
      Board b(asset, seed);
      b.StartPlaying();
      std::unique_ptr<AutoplayBot> bot = MiniGameKinds::MakeBot(6);
      ASSERT_TRUE(bot);
      const bool won = b.h.RunUntil(
          [&] {
            bot->Update(b.h.engine());
            return b.h.Find("Canvas/Final/Completed") != nullptr;
          },
          20);
      ASSERT_TRUE(won);
      EXPECT_EQ(bot->Summary(), "3 lines drawn") << "no line missed";
    }
  }
}
