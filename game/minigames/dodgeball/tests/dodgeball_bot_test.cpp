// The autoplay bot wins every dodgeball variant with the drags a player makes.
#include "dodgeball_fixture.h"

using namespace lockup;
using namespace lockup::testing;

namespace {

struct Outcome {
  bool won = false;
};

bool Ended(Match& f) { return f.h.Find("Canvas/Final/Completed") != nullptr || f.h.Find("Canvas/Final/Failed") != nullptr; }

Outcome PlayWithBot(int level, uint64_t seed) {
  Match f(level, seed);
  f.StartPlaying();
  if (::testing::Test::HasFatalFailure()) return {};
  const bool ended = f.BotUntil([&] { return Ended(f); }, 60);
  return {ended && f.h.Find("Canvas/Final/Completed") != nullptr};
}

// A player who never touches the screen after the play button.
Outcome PlayIdle(int level, uint64_t seed) {
  Match f(level, seed);
  f.StartPlaying();
  if (::testing::Test::HasFatalFailure()) return {};
  const bool ended = f.h.RunUntil([&] { return Ended(f); }, 60);
  return {ended && f.h.Find("Canvas/Final/Completed") != nullptr};
}

std::vector<int> AllVariants() {
  std::vector<int> levels = DodgeballLevels(true);
  for (int l : DodgeballLevels(false)) levels.push_back(l);
  return levels;
}

}  // namespace

// Keeps the variant suite below from shrinking unnoticed, since its parameters come from the level
// table.
TEST(DodgeballBot, TheTableHoldsTwoVariantsOfEachMode) {
  EXPECT_GE(DodgeballLevels(true).size(), 2u);
  EXPECT_GE(DodgeballLevels(false).size(), 2u);
}

// One variant (a level number of the table) over the seeds 1..10.
class DodgeballBotVariant : public ::testing::TestWithParam<int> {};

// One loss in ten is allowed. The failure message lists each seed's result, such as " W1 L2 W3".
TEST_P(DodgeballBotVariant, WinsForAtLeastNineSeedsOfTen) {
  int wins = 0;
  std::string seeds;
  for (uint64_t seed = 1; seed <= 10; ++seed) {
    const Outcome o = PlayWithBot(GetParam(), seed);
    wins += o.won;
    seeds += (o.won ? " W" : " L") + std::to_string(seed);
  }
  EXPECT_GE(wins, 9) << "level " << GetParam() << ":" << seeds;
}

// The level number forms the test name, so it must be unique across the table's dodgeball rows.
INSTANTIATE_TEST_SUITE_P(Levels, DodgeballBotVariant, ::testing::ValuesIn(AllVariants()),
                         [](const ::testing::TestParamInfo<int>& info) { return "Level" + std::to_string(info.param); });

// Running mode needs the player: the thrower leads the runner, so one who runs straight on is hit.
TEST(DodgeballBot, RunningModeAPlayerWhoDoesNothingLosesNearlyAlways) {
  for (int level : DodgeballLevels(false)) {
    int wins = 0;
    std::string seeds;
    for (uint64_t seed = 1; seed <= 10; ++seed) {
      const Outcome o = PlayIdle(level, seed);
      wins += o.won;
      seeds += (o.won ? " W" : " L") + std::to_string(seed);
    }
    EXPECT_LE(wins, 1) << "level " << level << ":" << seeds;
  }
}
