#include "game/dev/level_launch.h"
#include "game/flow/tests/flow_fixture.h"

using namespace lockup;
using namespace lockup::testing;

// "0_1" and "-1_2" are readable numbers that fail the above-zero rule; "1_2_3" is split at its
// first underscore and fails on "2_3".
TEST(LevelLaunch, ReadsTypeAndVariant) {
  struct Case {
    const char* text;
    std::optional<std::pair<int, int>> level;
  } cases[] = {{"1_2", std::pair{1, 2}}, {"12_10", std::pair{12, 10}}, {"1", std::nullopt},
               {"1_", std::nullopt},     {"_2", std::nullopt},          {"a_b", std::nullopt},
               {"1_2x", std::nullopt},   {"0_1", std::nullopt},         {"-1_2", std::nullopt},
               {"1_2_3", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(LevelLaunch::Parse(c.text), c.level) << c.text;
}

TEST(LevelLaunch, PlaysTheAssetAtOnceAndKeepsItForARetryButNotForTheNextLevel) {
  Harness h(WithStandIn(), FlowOptions({}, "Main"));
  std::string error;
  ASSERT_TRUE(LevelLaunch::Start(h.engine(), "99_2", error)) << error;
  // The test presses nothing itself, so an open game page shows that the launcher did.
  ASSERT_TRUE(h.RunUntil([] { return UIManager::Instance()->uiGame->isOpen(); }, 10));
  Global& global = *Global::Instance();
  EXPECT_EQ(global.CurLevelName, "Level_99_2") << "the table's first row is Level_99_1";
  ASSERT_NE(StandInManager::Instance(), nullptr);
  EXPECT_EQ(StandInManager::Instance()->started, 1);
  EXPECT_EQ(StandInManager::Instance()->variant, 2);

  global.StartCurLevel();
  h.Step(2);
  EXPECT_EQ(global.CurLevelName, "Level_99_2") << "a retry replays the asset";
  // No win was reported, so the stored level is still 1 and the load falls back to the first row.
  global.StartNextLevel();
  h.Step(2);
  EXPECT_EQ(global.CurLevelName, "Level_99_1") << "the next level is the table's";
}

TEST(LevelLaunch, RefusesAMissingAssetOrAMalformedName) {
  Harness h(WithStandIn(), FlowOptions({}, "Main"));
  std::string error;
  // "9_9" is well formed and fails at the asset lookup, while "yard" already fails in Parse.
  EXPECT_FALSE(LevelLaunch::Start(h.engine(), "9_9", error));
  EXPECT_NE(error.find("there is no level asset Levels/Level_9_9"), std::string::npos) << error;
  EXPECT_FALSE(LevelLaunch::Start(h.engine(), "yard", error));
  EXPECT_NE(error.find("TYPE_TYPEID"), std::string::npos) << error;
  EXPECT_FALSE(Global::levelAsset);
}
