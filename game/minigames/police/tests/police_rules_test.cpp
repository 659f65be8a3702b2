// The validator's police-search rule: the shipped levels pass, and a level asset missing a part
// the game needs is reported with the file, the object and the field.
#include "police_fixture.h"

#include <nlohmann/json.hpp>

#include "engine/content/resources.h"
#include "engine/content/template.h"
#include "game/minigames/police/police_rules.h"

using namespace lockup;
using namespace lockup::testing;
using Json = nlohmann::json;

namespace {

// Searches depth first, an object's own components before its children, and returns a pointer into
// the given tree, so edits through it change that tree. A missing "components" or "children" needs
// no test: operator[] adds a null entry, and a loop over null runs zero times.
Json* Component(Json& o, const std::string& type) {
  for (Json& c : o["components"])
    if (c["type"] == type) return &c;
  for (Json& child : o["children"])
    if (Json* c = Component(child, type)) return c;
  return nullptr;
}

// Builds a template from a copy of the JSON under a made-up file name, which Reports then looks
// for in the messages.
std::vector<std::string> Check(engine::Engine& engine, const Json& root) {
  engine::Template tpl;
  tpl.file = "Levels/Broken.template.json";
  tpl.root = std::make_unique<Json>(root);
  std::vector<std::string> errors;
  engine::InspectTemplate(engine, tpl, [&](const engine::SceneObject& r) { CheckPoliceLevel(r, tpl.file, errors); });
  return errors;
}

// The three pieces must stand in one message, so the right field reported on the wrong object does
// not count.
bool Reports(const std::vector<std::string>& errors, const std::string& object, const std::string& field) {
  for (auto& e : errors)
    if (e.find("Levels/Broken.template.json") != std::string::npos && e.find(object) != std::string::npos &&
        e.find(field) != std::string::npos)
      return true;
  return false;
}

}  // namespace

TEST(PoliceRules, TheShippedLevelsPassAndEachMissingPartIsNamed) {
  Search s("Level_13_1");
  auto& resources = s.h.engine().Get<engine::Resources>();
  for (const char* asset : {"Levels/Level_13_1", "Levels/Level_13_2", "Levels/Level_13_3"}) {
    auto tpl = resources.Load<engine::Template>(asset);
    ASSERT_TRUE(tpl) << asset;
    // Comparing with an empty vector makes a failure print the messages themselves.
    EXPECT_EQ(Check(s.h.engine(), *tpl->root), std::vector<std::string>{}) << asset;
  }
  // The one-point patrol is reported only for an officer with isMove set, so the first officer in
  // this level has to be a patrolling one.
  const Json base = *resources.Load<engine::Template>("Levels/Level_13_2")->root;
  struct Case {
    const char* what;
    std::function<void(Json&)> mend;
    const char* object;
    const char* field;
  };
  // Component returns the first match, so the officer edits all land on JingCha1. In Json::array
  // the nested braces are the list, one object in it, and that object's key and value.
  const std::vector<Case> cases{
      {"no officers", [](Json& r) { (*Component(r, "ZhaoJingChaManager"))["jingChas"] = Json::array(); }, "Level_13_2",
       "ZhaoJingChaManager: jingChas: no officers"},
      {"no hands", [](Json& r) { Component(r, "ZhaoJingChaManager")->erase("shou"); }, "Level_13_2",
       "ZhaoJingChaManager: shou: not set"},
      {"a one-point patrol", [](Json& r) { (*Component(r, "JingChaCtrl"))["movePoints"] = Json::array({{{"ref", "JingCha1Path/P0"}}}); },
       "JingCha1", "JingChaCtrl: movePoints: a patrolling officer needs two points"},
      {"a one-part cone", [](Json& r) { (*Component(r, "JingChaCtrl"))["viewRens"] = Json::array({{{"ref", "JingCha1/ViewArea/Fan"}}}); },
       "JingCha1", "JingChaCtrl: viewRens: 1 parts; needs 2"},
      {"a cone part without a fan", [](Json& r) { (*Component(r, "JingChaCtrl"))["viewRens"][1] = {{"ref", "JingCha1/GanTanHao"}}; },
       "JingCha1", "a part without a FieldOfVisionRenderer"},
      {"no model", [](Json& r) { Component(r, "JingChaCtrl")->erase("modelTemplate"); }, "JingCha1", "JingChaCtrl: modelTemplate: missing"},
      {"progress that never ends", [](Json& r) { (*Component(r, "JingChaCtrl"))["progressTime"] = 0; }, "JingCha1",
       "JingChaCtrl: progressTime: must be above 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy for each case, so that one case's damage does not reach the next.
    Json broken = base;
    c.mend(broken);
    const auto errors = Check(s.h.engine(), broken);
    // Other messages may come along with the expected one; they do not fail the case.
    EXPECT_TRUE(Reports(errors, c.object, c.field)) << ::testing::PrintToString(errors);
  }
}
