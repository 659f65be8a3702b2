// The autoplay bot takes the three photos the sketches ask for, in every variant.
#include "photo_fixture.h"

#include "game/flow/mini_game_kind.h"

using namespace lockup;
using namespace lockup::testing;

TEST(PhotoBot, TakesTheAskedPhotosInEveryVariantForTheSeeds) {
  for (auto [level, variant] : PhotoLevels()) {
    int wins = 0;
    for (uint64_t seed = 1; seed <= 10; ++seed) {
      SCOPED_TRACE("variant " + std::to_string(variant) + " seed " + std::to_string(seed));
      Studio s(level, seed);
      s.StartPlaying();
      std::unique_ptr<AutoplayBot> bot = MiniGameKinds::MakeBot(7);
      ASSERT_TRUE(bot) << "the photo kind has a bot";
      s.PlayWithBot(*bot, 30);
      if (s.Won()) ++wins;
      EXPECT_EQ(s.m().curOrder, s.m().matchOrder);
    }
    // At least nine of the ten seeds must win, so one lost game is tolerated per variant. The
    // comparison of curOrder with matchOrder is made for every seed, so a wrong photo fails the
    // test whatever the count.
    EXPECT_GE(wins, 9) << "variant " << variant;
  }
}
