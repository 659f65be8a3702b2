// The autoplay bot wins a fight with the same taps a player makes.
#include "slap_fixture.h"

#include "game/flow/mini_game_kind.h"

using namespace lockup;
using namespace lockup::testing;

// Drives the bot by hand once per harness step until the win screen shows, for at most 20 seconds.
TEST(SlapBot, WinsWithPerfectSlapsThroughThePointer) {
  auto levels = SlapLevels();
  ASSERT_FALSE(levels.empty());
  Fight f(levels.front());
  f.StartPlaying();
  std::unique_ptr<AutoplayBot> bot = MiniGameKinds::MakeBot(1);
  ASSERT_TRUE(bot) << "the slap kind has a bot";
  const bool won = f.h.RunUntil(
      [&] {
        bot->Update(f.h.engine());
        return f.h.Find("Canvas/Final/Completed") != nullptr;
      },
      20);
  ASSERT_TRUE(won);
  // Two perfect slaps are the minimum: 3 - 2 = 1, then 1 - 2 = -1.
  EXPECT_EQ(f.m().times, 2);
  EXPECT_EQ(bot->Summary(), "2 perfect, 0 good, 0 unluck slaps");
  // The win must also move the stored level on by one.
  EXPECT_EQ(f.StoredLevel(), levels.front() + 1);
}
