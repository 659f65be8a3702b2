// The autoplay bot reads the line and the labels on the screen, finds the way to a win in the
// level's dialogue and taps it through the pointer, a person's reaction time after the answers
// have popped in.
#include "dialogue_fixture.h"

#include "game/flow/mini_game_kind.h"
#include "game/minigames/dialogue/dialogue_bot.h"

using namespace lockup;
using namespace lockup::testing;

TEST(DialogueBot, WinsEveryVariantForEverySeed) {
  struct Case {
    const char* asset;
    int answers;  // on the shortest way to a win
  };
  for (const Case c : {Case{"Level_2_1", 4}, Case{"Level_2_2", 4}, Case{"Level_2_3", 3}}) {
    for (uint64_t seed = 1; seed <= 10; ++seed) {
      SCOPED_TRACE(std::string(c.asset) + " seed " + std::to_string(seed));
      Interrogation d(c.asset, seed);
      d.StartPlaying();
      EXPECT_EQ(AnswersToWin(d.m().curAnswer1.get()) >= 0 || AnswersToWin(d.m().curAnswer2.get()) >= 0, true);
      std::unique_ptr<AutoplayBot> bot = MiniGameKinds::MakeBot(2);
      ASSERT_TRUE(bot);
      const bool won = d.h.RunUntil(
          [&] {
            bot->Update(d.h.engine());
            return d.h.Find("Canvas/Final/Completed") != nullptr || d.h.Find("Canvas/Final/Failed") != nullptr;
          },
          40);
      ASSERT_TRUE(won && d.h.Find("Canvas/Final/Completed"));
      EXPECT_EQ(bot->Summary(), std::to_string(c.answers) + " answers");
      EXPECT_EQ(d.Answers().size(), size_t(c.answers)) << "one tap per answer";
    }
  }
}

TEST(DialogueBot, AnswersToWinCountsTheShortestWay) {
  Interrogation d("Level_2_1");
  d.StartPlaying();
  DuiHua* noCake = d.m().curAnswer1.get();
  DuiHua* slice = d.m().curAnswer2.get();
  ASSERT_EQ(noCake->object().name(), "NoCake");
  EXPECT_EQ(AnswersToWin(noCake), 4);
  EXPECT_EQ(AnswersToWin(slice), -1) << "a confession ends it";
}
