// The content check knows what a cup level needs, and names the level's file with each problem.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/testing/support.h"
#include "game/minigames/tests/content_check.h"

using lockup::testing::ContentCheck;

TEST(CupsContentRule, NamesTheLevelAndTheField) {
  engine::testing::TempDir dir;
  // Type 4 and typeid 9 make up the level's name, Level_4_9.
  dir.Write("Data/Level.csv", "order\n*,id,type,typeid\n*,1,4,9\n");
  // Two cups instead of three, B without a collider, no coin, no parent, and an interval of 0.3
  // shorter than the turn of 0.5: each breaks one rule of CheckLevel().
  dir.Write("Levels/Level_4_9.template.json", R"({"name": "Level_4_9",
    "components": [{"type": "HuanWeiZhiManager", "cups": [{"ref": "A"}, {"ref": "B"}], "swapTime": 0.5,
                    "swapInterval": 0.3}],
    "children": [{"name": "A", "components": [{"type": "BoxCollider"}, {"type": "HuanWeiZhiClicker"}]},
                 {"name": "B", "components": [{"type": "HuanWeiZhiClicker"}]}]})");
  const ContentCheck check(dir);
  auto has = [&](const std::string& text) { return check.Has("Level_4_9", text); };
  EXPECT_TRUE(has("HuanWeiZhiManager: cups: the shuffle needs 3 cups, the level gives 2"));
  EXPECT_TRUE(has("HuanWeiZhiManager: cups: B has no collider for the tap's ray"));
  // A has both components, so a message about it would mean the check blames the wrong cup.
  EXPECT_FALSE(has("cups: A has"));
  EXPECT_TRUE(has("HuanWeiZhiManager: coin: missing"));
  EXPECT_TRUE(has("HuanWeiZhiManager: parent: missing"));
  EXPECT_TRUE(has("HuanWeiZhiManager: swapInterval: a swap must end before the next starts"));
  // Prints what the check did report, only when an expectation failed.
  if (::testing::Test::HasFailure())
    for (auto& e : check.errors) std::printf("%s\n", e.c_str());
}
