// The content check knows what a photo level needs, and names the level's file with each problem.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/testing/support.h"
#include "game/minigames/tests/content_check.h"

using lockup::testing::ContentCheck;

TEST(PhotoContentRule, NamesTheLevelAndTheField) {
  engine::testing::TempDir dir;
  dir.Write("Data/Level.csv", "order\n*,id,type,typeid\n*,1,7,9\n");
  // The reference to Stool resolves, but the object lacks the component, while c, sceneCam and
  // fxXiangJi are not given at all. The two kinds of problem must be reported in different words.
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

// The postures a level asks for: three, each -1, 0 or 1.
TEST(PhotoContentRule, TheOrderNeedsThreePosturesFromMinusOneToOne) {
  // The cases cover length and range separately. Repeated postures are accepted, as [0, 0, 0]
  // shows, although a drawn order holds each posture once.
  struct Case {
    const char* order;
    bool reported;
  } cases[] = {{"[1, -1, 1]", false}, {"[0, 0, 0]", false}, {"[1, -1]", true}, {"[-1, 0, 1, 1]", true}, {"[0, 2, -1]", true}};
  engine::testing::TempDir dir;
  std::string table = "order\n*,id,type,typeid\n";
  // Type ids 10 to 14 give the five levels the ids 1 to 5 in the table and a file name each.
  int typeId = 10;
  for (const Case& c : cases) {
    const std::string name = "Level_7_" + std::to_string(typeId);
    table += "*," + std::to_string(typeId - 9) + ",7," + std::to_string(typeId) + "\n";
    dir.Write("Levels/" + name + ".template.json", std::string(R"({"name": ")") + name +
                  R"(", "template": "MiniGames/Photo/PhotoLevel", "overrides": {"": {"components": [{"type": "PaiZhaoManager", "matchOrder": )" +
                  c.order + "}]}}}");
    ++typeId;
  }
  // Written once all rows are gathered, and before the check is built on the directory.
  dir.Write("Data/Level.csv", table);
  const ContentCheck check(dir);
  // Counts again from 10 so that each case meets its own level. Only messages on matchOrder are
  // looked for, so other problems in these levels would not affect the result.
  typeId = 10;
  for (const Case& c : cases) {
    EXPECT_EQ(check.Has("Level_7_" + std::to_string(typeId++), "PaiZhaoManager: matchOrder"), c.reported) << c.order;
  }
  if (::testing::Test::HasFailure())
    for (auto& e : check.errors) std::printf("%s\n", e.c_str());
}
