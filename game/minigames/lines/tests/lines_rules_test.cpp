// The content check knows what a line-matching level needs, naming the file, the object and the field.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/app/app.h"
#include "engine/content/validator.h"
#include "engine/testing/harness.h"
#include "engine/testing/support.h"
#include "game/lockup.h"

// Builds a tiny level with several mistakes at once and expects each to be reported in the same
// run, since CheckLevel collects problems and does not stop at the first.
TEST(LinesContentRule, NamesTheLevelTheObjectAndTheField) {
  engine::testing::TempDir dir;
  dir.Write("Data/Level.csv", "order\n*,id,type,typeid\n*,1,6,9\n");
  dir.Write("Data/LevelB.csv", "order\n*,id,type,typeid\n*,1,6,9\n");
  // The mistakes: no cam, greenMat or passAnim, an answer that uses 0 twice, only two lines, a
  // null among the right pictures, a line object without a LineRenderer and a collider without the
  // board's tag.
  dir.Write("Levels/Level_6_9.template.json", R"({"name": "Level_6_9",
    "components": [{"type": "LianXianManager", "answer": [0, 0, 2], "line": [{"ref": "L0"}, {"ref": "L0"}],
                    "left": [{"ref": "P"}, {"ref": "P"}, {"ref": "P"}], "right": [{"ref": "P"}, null, {"ref": "P"}]}],
    "children": [{"name": "L0", "components": [{"type": "LianXianLine"}]}, {"name": "P"},
                 {"name": "Board", "components": [{"type": "BoxCollider"}]}]})");
  engine::testing::HarnessOptions o;
  o.contentRoots = engine::ContentRootsFor(dir.path());
  engine::testing::Harness h(lockup::Definition(), o);
  auto report = h.engine().Get<engine::Validator>().Run(h.engine());
  // One and the same error must hold both the file name and the text; finding them in two
  // different errors is not enough.
  auto has = [&](const std::string& text) {
    return std::any_of(report.errors.begin(), report.errors.end(), [&](const std::string& e) {
      return e.find("Level_6_9.template.json: ") != std::string::npos && e.find(text) != std::string::npos;
    });
  };
  EXPECT_TRUE(has("Level_6_9: LianXianManager: cam: not set"));
  EXPECT_TRUE(has("Level_6_9: LianXianManager: greenMat: not set"));
  EXPECT_TRUE(has("Level_6_9: LianXianManager: passAnim: not set"));
  EXPECT_TRUE(has("Level_6_9: LianXianManager: line: 2 of 3 set"));
  EXPECT_TRUE(has("Level_6_9: LianXianManager: right: 2 of 3 set"));
  EXPECT_TRUE(has("Level_6_9/L0: LianXianLine: line: no LineRenderer beside it"));
  EXPECT_TRUE(has("Level_6_9: LianXianManager: answer: must pair each left picture"));
  EXPECT_TRUE(has("Level_6_9: LianXianManager: no collider tagged \"WhiteBoard\""));
  // The three left entries point to the same object, which passes: the rule counts set references,
  // not distinct pictures.
  EXPECT_FALSE(has("left:")) << "three lefts are set";
  if (::testing::Test::HasFailure())
    for (auto& e : report.errors) std::printf("%s\n", e.c_str());
}
