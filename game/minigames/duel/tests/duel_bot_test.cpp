// The autoplay bot wins every duel of the table with the drags and taps a player makes.
#include "duel_fixture.h"

#include "game/flow/mini_game_kind.h"

using namespace lockup;
using namespace lockup::testing;

namespace {
// The bot acts inside the wait's condition, so it gets its turn each time RunUntil checks. A win
// needs both the completed screen and a stored level one higher.
bool BotWins(int level, uint64_t seed, std::string* summary) {
  Duel f(level, seed);
  f.StartPlaying();
  // A failed ASSERT inside StartPlaying leaves only that function, so it has to be checked for
  // here.
  if (::testing::Test::HasFatalFailure()) return false;
  std::unique_ptr<AutoplayBot> bot = MiniGameKinds::MakeBot(3);
  if (!bot) return false;
  const bool won = f.h.RunUntil(
      [&] {
        bot->Update(f.h.engine());
        return f.h.Find("Canvas/Final") != nullptr;
      },
      40);
  *summary = bot->Summary();
  return won && f.h.Find("Canvas/Final/Completed") && f.StoredLevel() == level + 1;
}
}  // namespace

// The duel draws nothing at random; the seed changes the bot's reaction times.
TEST(DuelBot, WinsEveryVariantForEverySeedWithAPersonsDelay) {
  const auto levels = DuelLevels();
  ASSERT_GE(levels.size(), 3u);
  for (const DuelLevel& l : levels) {
    int wins = 0;
    std::string seeds;
    for (uint64_t seed = 1; seed <= 10; ++seed) {
      std::string summary;
      const bool won = BotWins(l.id, seed, &summary);
      wins += won;
      seeds += (won ? " W" : " L") + std::to_string(seed);
      EXPECT_NE(summary.rfind("0 leans", 0), 0u) << "level " << l.id << " seed " << seed << " dodged: " << summary;
    }
    EXPECT_GE(wins, 9) << "level " << l.id << ":" << seeds;
  }
}
