// The validator's escape rules: a level asset missing a part the game needs is reported with the
// file, the object and the field.
#include "escape_fixture.h"

#include <nlohmann/json.hpp>

#include "engine/content/resources.h"
#include "engine/content/template.h"
#include "game/minigames/escape/escape_content_rules.h"

using namespace lockup;
using namespace lockup::testing;
using Json = nlohmann::json;

namespace {

// Changes a field of a component of the level's built tree by an override in the variant, as a
// designer would: `path` is the object below the level's root ("" the root).
void Change(Json& level, const std::string& path, const std::string& type, const std::string& field, Json value) {
  // Subscripting a mutable json creates whatever is missing, so an object without overrides starts
  // with a null here; the loop then finds nothing and push_back turns the null into an array. A
  // component already overridden has just the one field replaced and keeps its others, so two
  // calls on one component, as in the exit case below, add up to a single entry holding both
  // fields.
  Json& components = level["overrides"][path]["components"];
  for (Json& c : components)
    if (c["type"] == type) {
      c[field] = std::move(value);
      return;
    }
  components.push_back({{"type", type}, {field, std::move(value)}});
}

// True when one single message holds both texts; finding them in two different messages is not
// enough.
bool Reports(const std::vector<std::string>& errors, const std::string& a, const std::string& b) {
  for (auto& e : errors)
    if (e.find(a) != std::string::npos && e.find(b) != std::string::npos) return true;
  return false;
}

}  // namespace

TEST(EscapeRules, TheShippedLevelsPassAndEachMissingPartIsNamed) {
  // An escape is opened just to get a running engine, whose resources load the level templates the
  // rules are run on.
  Escape e(EscapeLevel(1));
  auto& resources = e.h.engine().Get<engine::Resources>();
  for (auto [level, variant] : EscapeLevels()) {
    auto tpl = resources.Load<engine::Template>("Levels/Level_10_" + std::to_string(variant));
    ASSERT_TRUE(tpl);
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
    // errors found.
    EXPECT_EQ(CheckEscapeLevel(e.h.engine(), "Level_10", *tpl), std::vector<std::string>{});
  }
  // Copied by value, so the cases can alter their own copies without touching the template the
  // resources loaded.
  const Json base = *resources.Load<engine::Template>("Levels/Level_10_1")->root;
  struct Case {
    const char* what;
    std::function<void(Json&)> mend;
    // Written with its quotes, as the message has it, so that "Guard" cannot match "Guard/View".
    const char* object;
    const char* field;
  };
  // A null value clears a reference: the override is there, but it points to nothing.
  const Json none;
  const std::vector<Case> cases{
      {"no guard reference", [&](Json& r) { Change(r, "", "YueYuManager", "yuJing", none); }, "\"Level_10_1\"",
       "YueYuManager.yuJing is not set"},
      {"a hiding spot short", [](Json& r) { Change(r, "", "YueYuManager", "hidePoints", Json::array({{{"ref", "Spots/Spot0"}}})); },
       "\"Level_10_1\"", "YueYuManager.hidePoints has 1 entries"},
      {"a marker that is not there", [](Json& r) { Change(r, "", "YueYuManager", "endArea", {{"ref", "Markers/Gone"}}); },
       "\"Level_10_1\"", "YueYuManager.endArea is not set"},
      {"a one-point path", [](Json& r) { Change(r, "Guard", "YuJing", "movePoints", Json::array({{{"ref", "Path/P0"}}})); },
       "\"Guard\"", "YuJing.movePoints has 1 entries"},
      {"no view cone", [&](Json& r) { Change(r, "Guard", "YuJing", "viewArea", none); }, "\"Guard\"", "YuJing.viewArea is not set"},
      {"a view area without its fan", [](Json& r) { Change(r, "Guard", "YuJing", "viewArea", {{"ref", "Guard/Warning"}}); },
       "\"Guard\"", "YuJing.viewArea: \"Guard/Warning\" holds no FieldOfVisionRenderer"},
      {"a fan that no obstacle stops", [](Json& r) { Change(r, "Guard/View", "FieldOfVisionRenderer", "cullingMask", 0); },
       "\"Guard/View\"", "FieldOfVisionRenderer.cullingMask is 0"},
      {"look-backs past the path's end without an exit",
       [&](Json& r) {
         // The waits in a schedule add up, so these fall due 4 s and 34 s after he sets off. Both
         // changes are needed for the error: without a schedule a missing exit is accepted, as the
         // next test shows.
         Change(r, "Guard", "YuJing", "exitPos", none);
         Change(r, "Guard", "YuJing", "turnBackTime", Json::array({4, 30}));
       },
       "\"Guard\"", "YuJing.exitPos is not set, and a look-back can fall after the path's end"},
      {"a prisoner too slow for the warning", [](Json& r) { Change(r, "Prisoner", "YueYuPlayer", "speed", 3); }, "\"Prisoner\"",
       "YueYuPlayer.speed: the move to hidePoints[1] takes"},
      {"a step out of cover that makes the move too long",
       [](Json& r) { Change(r, "Prisoner", "YueYuPlayer", "sideOffset", 2.5); }, "\"Prisoner\"", "longer than the 1.19"},
      {"a prisoner controller without the hiding states",
       [](Json& r) { Change(r, "Prisoner", "YueYuPlayer", "rac", "MiniGames/Escape/Animations/Guard"); }, "\"Prisoner\"",
       "has no state \"HideLeft\""},
      {"a guard controller without the whistle",
       [](Json& r) { Change(r, "Guard", "YuJing", "rac", "MiniGames/Escape/Animations/Prisoner"); }, "\"Guard\"",
       "has no parameter \"ChuiShao\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Json broken = base;
    c.mend(broken);
    auto errors = CheckEscapeLevel(e.h.engine(), "Levels/Broken.template.json", broken);
    // One matching message is enough; others may come with it. EXPECT lets the remaining cases run
    // after a failure.
    EXPECT_TRUE(Reports(errors, "Levels/Broken.template.json: object " + std::string(c.object), c.field))
        << ::testing::PrintToString(errors);
  }
}

TEST(EscapeRules, WithoutAScheduleTheGuardNeedsNoExit) {
  Escape e(EscapeLevel(1));
  Json level = *e.h.engine().Get<engine::Resources>().Load<engine::Template>("Levels/Level_10_1")->root;
  Change(level, "Guard", "YuJing", "exitPos", Json());
  // The exit is cleared as in the case above, but an empty schedule leaves no look-back that could
  // end past the path.
  Change(level, "Guard", "YuJing", "turnBackTime", Json::array());
  EXPECT_EQ(CheckEscapeLevel(e.h.engine(), "f", level), std::vector<std::string>{});
}
