// The content check knows what a photo level needs, and names the level's file with each problem.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/testing/support.h"
#include "game/minigames/tests/content_check.h"

using lockup::testing::ContentCheck;

TEST(PhotoContentRule, NamesTheLevelAndTheField) {
  engine::testing::TempDir dir;
  dir.Write("Data/Level.csv", "order\n*,id,type,typeid\n*,1,7,9\n");
  dir.Write("Levels/Level_7_9.template.json", R"({"name": "Level_7_9",
    "components": [{"type": "PaiZhaoManager", "player": {"ref": "Stool"}}], "children": [{"name": "Stool"}]})");
  const ContentCheck check(dir);
  auto has = [&](const std::string& text) { return check.Has("Level_7_9", text); };
  EXPECT_TRUE(has("PaiZhaoManager: player: Stool has no PaiZhaoCha"));
  EXPECT_TRUE(has("PaiZhaoManager: c: missing"));
  EXPECT_TRUE(has("PaiZhaoManager: sceneCam: missing"));
  EXPECT_TRUE(has("PaiZhaoManager: fxXiangJi: missing"));
  if (::testing::Test::HasFailure())
    for (auto& e : check.errors) std::printf("%s\n", e.c_str());
}
