// The content check knows what a photo level needs, and names the level's file with each problem.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/content/validator.h"
#include "engine/testing/harness.h"
#include "engine/testing/support.h"
#include "game/lockup.h"

TEST(PhotoContentRule, NamesTheLevelAndTheField) {
  engine::testing::TempDir dir;
  dir.Write("Data/Level.csv", "order\n*,id,type,typeid\n*,1,7,9\n");
  dir.Write("Levels/Level_7_9.template.json", R"({"name": "Level_7_9",
    "components": [{"type": "PaiZhaoManager", "player": {"ref": "Stool"}}], "children": [{"name": "Stool"}]})");
  engine::testing::HarnessOptions o;
  o.contentRoots = engine::ContentRootsFor(dir.path());
  for (auto& root : engine::DefaultContentRoots()) o.contentRoots.push_back(root);
  engine::testing::Harness h(lockup::Definition(), o);
  auto report = h.engine().Get<engine::Validator>().Run(h.engine());
  auto has = [&](const std::string& text) {
    return std::any_of(report.errors.begin(), report.errors.end(),
                       [&](const std::string& e) { return e.find("Level_7_9") != std::string::npos && e.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(has("PaiZhaoManager: player: Stool has no PaiZhaoCha"));
  EXPECT_TRUE(has("PaiZhaoManager: c: missing"));
  EXPECT_TRUE(has("PaiZhaoManager: sceneCam: missing"));
  EXPECT_TRUE(has("PaiZhaoManager: fxXiangJi: missing"));
  if (::testing::Test::HasFailure())
    for (auto& e : report.errors) std::printf("%s\n", e.c_str());
}
