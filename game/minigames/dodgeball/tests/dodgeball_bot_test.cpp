// The autoplay bot wins every dodgeball variant with the drags a player makes.
#include "dodgeball_fixture.h"

using namespace lockup;
using namespace lockup::testing;

namespace {

struct Outcome {
  bool won = false;
  double seconds = 0;
};

Outcome PlayWithBot(int level, uint64_t seed) {
  Match f(level, seed);
  f.StartPlaying();
  if (::testing::Test::HasFatalFailure()) return {};
  const double start = f.h.time();
  const bool ended = f.BotUntil(
      [&] { return f.h.Find("Canvas/Final/Completed") != nullptr || f.h.Find("Canvas/Final/Failed") != nullptr; }, 60);
  return {ended && f.h.Find("Canvas/Final/Completed") != nullptr, f.h.time() - start};
}

}  // namespace

TEST(DodgeballBot, WinsEveryVariantForAtLeastNineSeedsOfTen) {
  std::vector<int> levels = DodgeballLevels(true);
  for (int l : DodgeballLevels(false)) levels.push_back(l);
  ASSERT_GE(levels.size(), 4u) << "two variants of each mode";
  for (int level : levels) {
    int wins = 0;
    std::string seeds;
    for (uint64_t seed = 1; seed <= 10; ++seed) {
      const Outcome o = PlayWithBot(level, seed);
      wins += o.won;
      seeds += (o.won ? " W" : " L") + std::to_string(seed);
    }
    EXPECT_GE(wins, 9) << "level " << level << ":" << seeds;
    std::printf("level %d:%s\n", level, seeds.c_str());
  }
}
