// The autoplay bot wins a fight from what the screen shows, with a person's reaction time, with
// the same taps a player makes.
#include "slap_fixture.h"

#include <set>

#include "game/flow/mini_game_kind.h"
#include "engine/anim/animator.h"
#include "game/minigames/person_reaction.h"
#include "game/minigames/slap/slap_bot.h"

using namespace lockup;
using namespace lockup::testing;

namespace {
// Runs the bot until the result screen shows; true for a win.
bool PlayToTheEnd(Fight& f, AutoplayBot& bot) {
  f.h.RunUntil(
      [&] {
        bot.Update(f.h.engine());
        return f.h.Find("Canvas/Final") != nullptr;
      },
      30);
  return f.h.WaitUntilShown("Canvas/Final/Completed", 1);
}
}  // namespace

TEST(SlapBot, ReadsTheNeedleAsItIsDrawn) {
  Fight f(SlapLevels().front());
  f.StartPlaying();
  for (int i = 0; i < 40; ++i) {
    f.h.Step(3);
    EXPECT_NEAR(SlapBot::DrawnAngle(*f.page().zhiZhen), f.needle().GetAngle(), 0.01f);
  }
}

// Seeds 1..10 each give the bot another reaction time and the fight other swings (the kind draws
// each swing from the random source); the bot wins with at least nine of them.
TEST(SlapBot, WinsWithAPersonsReactionTimeForNineSeedsOfTen) {
  for (int level : SlapLevels()) {
    SCOPED_TRACE(level);
    int wins = 0;
    std::set<float> swings;  // the first slap's swing, as the player's animator was told
    for (uint64_t seed = 1; seed <= 10; ++seed) {
      Fight f(level, seed);
      f.StartPlaying();
      std::unique_ptr<AutoplayBot> bot = MiniGameKinds::MakeBot(1);
      ASSERT_TRUE(bot) << "the slap kind has a bot";
      const bool stopped = f.h.RunUntil(
          [&] {
            bot->Update(f.h.engine());
            return f.m().times > 0;
          },
          10);
      ASSERT_TRUE(stopped) << "seed " << seed << ": the bot slaps";
      EXPECT_LE(std::fabs(f.needle().GetAngle()), 10) << "seed " << seed << ": a perfect slap lands";
      f.h.Advance(0.5);  // the swing starts
      swings.insert(f.player().anim->GetFloat("DaType"));
      const bool won = PlayToTheEnd(f, *bot);
      wins += won;
      if (won) {
        EXPECT_EQ(f.StoredLevel(), level + 1);
        EXPECT_NE(bot->Summary().find(" perfect, "), std::string::npos) << bot->Summary();
      }
    }
    EXPECT_GE(wins, 9);
    EXPECT_GE(swings.size(), 2u) << "the seeds change the fight";
  }
}

TEST(SlapBot, CountsTheGradesTheBannersShow) {
  Fight f(SlapLevels().front());
  f.StartPlaying();
  SlapBot bot;
  ASSERT_TRUE(PlayToTheEnd(f, bot));
  EXPECT_EQ(bot.Summary(), "2 perfect, 0 good, 0 unluck slaps") << "two perfect slaps empty three hearts";
}

// A needle the player cannot see is never slapped at, whatever it does behind the screen.
TEST(SlapBot, DoesNothingWhileTheNeedleIsHidden) {
  Fight f(SlapLevels().front());
  f.StartPlaying();
  f.page().zhiZhen->SetActive(false);
  SlapBot bot;
  f.h.RunUntil(
      [&] {
        bot.Update(f.h.engine());
        return false;
      },
      8);
  EXPECT_EQ(f.m().times, 0);
  EXPECT_TRUE(f.needle().isStart) << "the needle swung on all the while";
}

// The gym's needle swings from one side to the other faster than a slow player reacts: such a
// player waits for the swing back rather than never tapping, and still stops it near the centre.
TEST(SlapBot, ASlowPlayerOnAFastNeedleTapsOnTheSwingBack) {
  engine::testing::TempDir dir;
  dir.Write("Data/Level.csv", "order\n*,id,type,typeid\n*,1,1,3\n");
  std::vector<std::filesystem::path> roots = engine::ContentRootsFor(dir.path());
  for (auto& root : engine::DefaultContentRoots()) roots.push_back(root);
  int good = 0;
  for (uint64_t seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE(seed);
    Fight f(1, seed, roots);
    BotSkill::Set(f.h.engine(), *BotSkill::Named("novice"));
    f.StartPlaying();
    SlapBot bot;
    const bool slapped = f.h.RunUntil(
        [&] {
          bot.Update(f.h.engine());
          return f.m().times > 0;
        },
        3 * f.m().needlePeriod);
    ASSERT_TRUE(slapped) << "the bot taps within three swings";
    good += std::fabs(f.needle().GetAngle()) <= 30;
  }
  EXPECT_GE(good, 8) << "a slow tap still lands in the good zone most times";
}
