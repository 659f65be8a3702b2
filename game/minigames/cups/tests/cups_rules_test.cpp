// The content check knows what a cup level needs, and names the level's file with each problem.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/content/validator.h"
#include "engine/testing/harness.h"
#include "engine/testing/support.h"
#include "game/lockup.h"

TEST(CupsContentRule, NamesTheLevelAndTheField) {
  engine::testing::TempDir dir;
  dir.Write("Data/Level.csv", "order\n*,id,type,typeid\n*,1,4,9\n");
  dir.Write("Levels/Level_4_9.template.json", R"({"name": "Level_4_9",
    "components": [{"type": "HuanWeiZhiManager", "cups": [{"ref": "A"}, {"ref": "B"}], "swapTime": 0.5,
                    "swapInterval": 0.3}],
    "children": [{"name": "A", "components": [{"type": "BoxCollider"}, {"type": "HuanWeiZhiClicker"}]},
                 {"name": "B", "components": [{"type": "HuanWeiZhiClicker"}]}]})");
  engine::testing::HarnessOptions o;
  o.contentRoots = engine::ContentRootsFor(dir.path());
  for (auto& root : engine::DefaultContentRoots()) o.contentRoots.push_back(root);
  engine::testing::Harness h(lockup::Definition(), o);
  auto report = h.engine().Get<engine::Validator>().Run(h.engine());
  auto has = [&](const std::string& text) {
    return std::any_of(report.errors.begin(), report.errors.end(),
                       [&](const std::string& e) { return e.find("Level_4_9") != std::string::npos && e.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(has("HuanWeiZhiManager: cups: the shuffle needs 3 cups, the level gives 2"));
  EXPECT_TRUE(has("HuanWeiZhiManager: cups: B has no collider for the tap's ray"));
  EXPECT_FALSE(has("cups: A has"));
  EXPECT_TRUE(has("HuanWeiZhiManager: coin: missing"));
  EXPECT_TRUE(has("HuanWeiZhiManager: parent: missing"));
  EXPECT_TRUE(has("HuanWeiZhiManager: swapInterval: a swap must end before the next starts"));
  if (::testing::Test::HasFailure())
    for (auto& e : report.errors) std::printf("%s\n", e.c_str());
}
