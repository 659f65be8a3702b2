/*
 * Runs the Validator over temporary content folders and compares its report with the faults
 * planted there. The tests cover errors from files, from the scene list and from added rules,
 * which all end up in one list. They also check that a rule that throws does not end the run, and
 * that a fault shared by several files is listed once.
 */
#include "fixtures.h"

#include "engine/content/validator.h"

using namespace engine;
using namespace engine::testing;

TEST(Validator, PassesSoundContentAndReportsEachFault) {
  TempDir dir;
  dir.Write("Scenes/Build.json", R"({"scenes": ["Main", "Missing"]})");
  dir.Write("Scenes/Main.scene.json", R"({"objects": [{"name": "Root", "components": [{"type": "Sample"}]}]})");
  dir.Write("Props/Good.template.json", R"({"name": "Good"})");
  dir.Write("Props/Broken.template.json", R"({"name": "Broken", "components": [{"type": "Sample", "notes": "Nope/x"}]})");
  dir.Write("Props/Garbled.template.json", R"({"name": )");
  dir.Write("Data/Bad.json", "[1, 2,");
  ContentEngine ce(dir.path());
  Validator v;
  v.AddRule("levels", [](Engine&, std::vector<std::string>& errors) { errors.push_back("row 3 names no asset"); });
  auto report = v.Run(ce.engine);
  // Every file counts, sound or not: the scene list, one scene, three templates and one data file.
  EXPECT_EQ(report.filesChecked, 6);
  // Broken, Garbled and Bad give one error each, the listed but absent scene "Missing" a fourth,
  // and the rule a fifth. Good and Main add none.
  ASSERT_EQ(report.errors.size(), 5u) << ::testing::PrintToString(report.errors);
  auto has = [&](const std::string& s) {
    for (auto& e : report.errors)
      if (e.find(s) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("Broken.template.json: Broken: Sample: notes: missing TextAsset \"Nope/x\""));
  EXPECT_TRUE(has("Garbled.template.json: parse error"));
  EXPECT_TRUE(has("Bad.json: parse error"));
  EXPECT_TRUE(has("Scenes/Build lists \"Missing\""));
  EXPECT_TRUE(has("levels: row 3 names no asset"));
  EXPECT_EQ(ce.engine.scene().objectCount(), 0u);
}

TEST(Validator, ARuleThatMeetsUnexpectedContentReportsItAndTheOthersStillRun) {
  TempDir dir;
  ContentEngine ce(dir.path());
  Validator v;
  v.AddRule("screens", [](Engine&, std::vector<std::string>&) {
    // Reading the number 5 as text makes the JSON library throw, which stands for any rule that
    // trips over content of the wrong shape.
    nlohmann::json component = {{"type", 5}};
    (void)component.value("type", "");  // a type that is not text
  });
  v.AddRule("levels", [](Engine&, std::vector<std::string>& errors) { errors.push_back("row 3 names no asset"); });
  auto report = v.Run(ce.engine);
  ASSERT_EQ(report.errors.size(), 2u) << ::testing::PrintToString(report.errors);
  // rfind with position 0 tests whether the message starts with this text. What follows is the
  // library's own wording and is left open.
  EXPECT_EQ(report.errors[0].rfind("screens: stopped on unexpected content: ", 0), 0u) << report.errors[0];
  EXPECT_EQ(report.errors[1], "levels: row 3 names no asset");
}

TEST(Validator, ACycleThroughSeveralFilesIsOneError) {
  TempDir dir;
  dir.Write("Props/A.template.json", R"({"name": "A", "children": [{"template": "Props/B"}]})");
  dir.Write("Props/B.template.json", R"({"name": "B", "children": [{"template": "Props/A"}]})");
  // Uses is not part of the cycle but reaches it through B, and the report must still hold a
  // single entry.
  dir.Write("Props/Uses.template.json", R"({"name": "U", "children": [{"template": "Props/B"}]})");
  ContentEngine ce(dir.path());
  auto report = Validator().Run(ce.engine);
  const std::string a = (dir.path() / "Props/A.template.json").string();
  const std::string b = (dir.path() / "Props/B.template.json").string();
  EXPECT_EQ(report.errors, std::vector<std::string>{"templates form a cycle: " + a + " -> " + b + " -> " + a});
}
