// The autoplay bot, dragging and watching the drawn line, fills every bin of every level for most
// seeds; and the content check names what a rubbish level lacks.
#include "rubbish_fixture.h"

#include "game/flow/mini_game_kind.h"
#include "game/minigames/tests/content_check.h"

using namespace lockup;
using namespace lockup::testing;

// Fixed seeds make a lost game repeatable. One loss in ten is allowed for each level, because the
// bot aims by eye, lets go after a reaction time and learns from its misses.
TEST(RubbishBot, WinsEveryLevelForNineOfTenSeeds) {
  for (const char* asset : {"Level_9_1", "Level_9_2", "Level_9_3"}) {
    int wins = 0;
    for (uint64_t seed = 1; seed <= 10; ++seed) {
      Rubbish f(asset, seed);
      f.StartPlaying();
      // 9 is the type number that the rubbish kind registers under.
      std::unique_ptr<AutoplayBot> bot = MiniGameKinds::MakeBot(9);
      ASSERT_TRUE(bot);
      const bool ended = f.PlayWithBot(*bot, 50);
      // A game that runs out of time stops the whole test, whereas one that ends in a loss only
      // lowers the count.
      ASSERT_TRUE(ended) << asset << " seed " << seed << " never ended: " << bot->Summary();
      f.h.Advance(0.5);
      if (f.Won()) ++wins;
      else std::printf("%s seed %d lost: %s, bin %d\n", asset, int(seed), bot->Summary().c_str(), f.m().index);
    }
    // An expectation rather than an assertion, so the remaining levels are still played and
    // printed.
    EXPECT_GE(wins, 9) << asset;
    std::printf("%s: %d of 10 seeds won\n", asset, wins);
  }
}

// Two broken levels split the faults between them: the first has a launch point and a piece but no
// bins, the second has a bin without a catching area and lacks the rest.
TEST(RubbishContentRule, ALevelWithoutBinsIsReported) {
  engine::testing::TempDir dir;
  dir.Write("Data/Level.csv", "order\n*,id,type,typeid\n*,1,9,8\n*,2,9,9\n");
  dir.Write("Levels/Level_9_8.template.json", R"({"name": "Level_9_8",
    "components": [{"type": "RengPingZiManager", "aimLine": {"ref": "Aim"}, "ball": "MiniGames/Rubbish/ZhiTuan"}],
    "children": [{"name": "Aim", "components": [{"type": "AimLine"}]}]})");
  dir.Write("Levels/Level_9_9.template.json", R"({"name": "Level_9_9",
    "components": [{"type": "RengPingZiManager", "laJiTongs": [{"ref": "Bin"}], "maxBallCount": 0}],
    "children": [{"name": "Bin", "components": [{"type": "LaJiTong"}]}]})");
  const lockup::testing::ContentCheck check(dir);
  auto has = [&](const std::string& text) { return check.Has(text); };
  EXPECT_TRUE(has("Levels/Level_9_8.template.json: Level_9_8: RengPingZiManager: laJiTongs: no bins"));
  // Guards against false reports: this level's launch point is a reference to a child and must be
  // found.
  EXPECT_FALSE(has("Level_9_8: RengPingZiManager: aimLine"));
  // This fault is reported under the bin's own path, the others under the manager's.
  EXPECT_TRUE(has("Levels/Level_9_9.template.json: Level_9_9/Bin: LaJiTong: trigger: no catching area"));
  EXPECT_TRUE(has("Levels/Level_9_9.template.json: Level_9_9: RengPingZiManager: aimLine: no launch point"));
  EXPECT_TRUE(has("Levels/Level_9_9.template.json: Level_9_9: RengPingZiManager: ball: no rubbish template"));
  EXPECT_TRUE(has("Levels/Level_9_9.template.json: Level_9_9: RengPingZiManager: maxBallCount: no pieces to throw (0)"));
  if (::testing::Test::HasFailure())
    for (auto& e : check.errors) std::printf("%s\n", e.c_str());
}
