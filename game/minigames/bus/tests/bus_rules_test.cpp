// The content check knows what a bus-loading level needs: each missing part is reported with the
// level's file, the object and the field.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/content/validator.h"
#include "engine/testing/harness.h"
#include "engine/testing/support.h"
#include "game/lockup.h"

TEST(BusContentRule, NamesTheLevelTheObjectAndTheField) {
  engine::testing::TempDir dir;
  dir.Write("Data/Level.csv", "order\n*,id,type,typeid\n*,1,5,9\n");
  dir.Write("Levels/Level_5_9.template.json", R"({"name": "Level_5_9",
    "components": [{"type": "JiCheManager", "player": {"ref": "Player"}, "qiuChes": [{"ref": "Bus1"}],
                    "trigger": {"ref": "Point"}}],
    "children": [
      {"name": "Point", "components": [{"type": "BoxCollider"}, {"type": "TriggerListener"}]},
      {"name": "Bus1", "components": [{"type": "QiuChe"}]},
      {"name": "Player", "children": [
        {"name": "P0", "tag": "FanRen", "components": [{"type": "CapsuleCollider"}], "children": [{"name": "Model"}]},
        {"name": "P1", "tag": "FanRen", "components": [{"type": "Rigidbody"}, {"type": "CapsuleCollider"}]}]}]})");
  engine::testing::HarnessOptions o;
  o.contentRoots = engine::ContentRootsFor(dir.path());
  for (auto& root : engine::DefaultContentRoots()) o.contentRoots.push_back(root);
  engine::testing::Harness h(lockup::Definition(), o);
  auto report = h.engine().Get<engine::Validator>().Run(h.engine());
  auto has = [&](const std::string& text) {
    return std::any_of(report.errors.begin(), report.errors.end(),
                       [&](const std::string& e) { return e.find(text) != std::string::npos; });
  };
  const std::string file = "Levels/Level_5_9.template.json: Level_5_9";
  EXPECT_TRUE(has(file + ": JiCheManager: cam: not set"));
  EXPECT_TRUE(has(file + "/Point: JiCheManager: trigger: needs a collider marked isTrigger"));
  EXPECT_TRUE(has(file + ": JiCheManager: qiangs: no walls"));
  EXPECT_TRUE(has(file + ": JiCheManager: qiuChes: 1 buses; at least 2"));
  EXPECT_TRUE(has(file + "/Player/P0: JiCheManager: player: a prisoner needs a Rigidbody"));
  EXPECT_TRUE(has(file + "/Player/P1: JiCheManager: player: a prisoner's first child is its model; it has none"));
  EXPECT_TRUE(has(file + "/Player: JiCheManager: player: 2 prisoners tagged FanRen"));
  EXPECT_TRUE(has(file + "/Bus1: QiuChe: door: not set"));
  EXPECT_TRUE(has(file + "/Bus1: QiuChe: anim: no Animator for the swelling"));
  if (::testing::Test::HasFailure())
    for (auto& e : report.errors) std::printf("%s\n", e.c_str());
}
