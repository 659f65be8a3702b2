// The content check of duel levels and thrown objects: each fault named by file, object and field.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/minigames/duel/duel_rules.h"

using namespace lockup;
using json = nlohmann::json;

namespace {
// Each call parses a fresh level, so a test may damage its copy without touching another's.
// Attacker B starts inactive because it stands in the second list, attackers1, while A in the
// first list is left active. B's delay of 2.4 passes the check; the fault case below lowers it to
// 2.0.
json Level() {
  return json::parse(R"({
    "name": "Level_3_9",
    "components": [{"type": "DuoZiDanManager", "defender": {"ref": "Defender"}, "mingZhongYanWu": "Smoke",
                    "attackers": [{"ref": "A"}], "attackers1": [{"ref": "B"}]}],
    "children": [
      {"name": "Defender", "components": [{"type": "Defender", "modelTemplate": "M", "rac": "R"}]},
      {"name": "A", "components": [{"type": "Attacker", "modelTemplate": "M", "rac": "R", "end": {"ref": "EndA"}}]},
      {"name": "B", "active": false, "components": [{"type": "Attacker", "modelTemplate": "M", "rac": "R",
        "end": {"ref": "EndB"}, "isMove": true, "delay": 2.4, "flyTime": 1.2, "runDelay": 0.1}]},
      {"name": "EndA"}, {"name": "EndB"}]})");
}
// Returns a reference into the level, so what a caller erases or assigns changes the level itself.
// Only direct children are searched, and only their first component is given. A name that matches
// no child, such as "", falls through to the level's own first component, the DuoZiDanManager; a
// misspelt name would land there too.
json& Component(json& level, const std::string& object) {
  for (json& c : level["children"])
    if (c["name"] == object) return c["components"][0];
  return level["components"][0];
}
// Joins the errors one per line, so that a clean result compares equal to "" and a failing test
// prints the whole list.
std::string All(const std::vector<std::string>& errors) {
  std::string out;
  for (auto& e : errors) out += e + "\n";
  return out;
}
}  // namespace

// The baseline for the fault cases: since the unspoiled level gives no errors, an error found
// there comes from the one change made.
TEST(DuelRules, AWholeLevelPasses) { EXPECT_EQ(All(CheckDuelLevel("L.json", Level())), ""); }

// The spoil member is a plain function pointer, so the lambdas given for it can't capture
// anything. The what text becomes the test's name and has to stay unique within the list.
struct LevelFault {
  const char* what;
  void (*spoil)(json&);
  const char* expected;
};

class DuelLevelFaults : public ::testing::TestWithParam<LevelFault> {};

// Looks for the expected text anywhere in the joined errors, so further errors caused by the same
// change don't fail the case. The second search proves that the path is reported as it was passed
// in, folders included.
TEST_P(DuelLevelFaults, AreReportedWithFileObjectAndField) {
  json level = Level();
  GetParam().spoil(level);
  const std::string errors = All(CheckDuelLevel("content/Levels/L.json", level));
  EXPECT_NE(errors.find(GetParam().expected), std::string::npos) << errors;
  EXPECT_NE(errors.find("content/Levels/L.json: object"), std::string::npos) << errors;
}

// Each case makes one change to a whole level. The "wave 2 shown" case reaches B by position,
// children[2], so reordering the children in Level() would spoil another object.
INSTANTIATE_TEST_SUITE_P(
    Each, DuelLevelFaults,
    ::testing::Values(
        LevelFault{"no defender", [](json& l) { Component(l, "").erase("defender"); },
                   "\"Level_3_9\" DuoZiDanManager.defender: names no object with a Defender"},
        LevelFault{"no model", [](json& l) { Component(l, "Defender").erase("modelTemplate"); },
                   "\"Defender\" Defender.modelTemplate: not set"},
        LevelFault{"no end", [](json& l) { Component(l, "A").erase("end"); }, "\"A\" Attacker.end: no aim end point"},
        LevelFault{"wave 2 shown", [](json& l) { l["children"][2]["active"] = true; },
                   "\"B\" DuoZiDanManager.attackers1: a later wave's attacker must be hidden"},
        LevelFault{"aims before arriving", [](json& l) { Component(l, "B")["delay"] = 2.0; },
                   "\"B\" Attacker.delay: aims before it arrives"},
        LevelFault{"one wave", [](json& l) { Component(l, "").erase("attackers1"); },
                   "DuoZiDanManager.attackers1: a duel needs at least two waves"},
        LevelFault{"a dangling attacker", [](json& l) { Component(l, "")["attackers"][0]["ref"] = "Nobody"; },
                   "\"Nobody\" DuoZiDanManager.attackers: names no object with an Attacker"},
        LevelFault{"no smoke", [](json& l) { Component(l, "").erase("mingZhongYanWu"); },
                   "DuoZiDanManager.mingZhongYanWu: no smoke template"}),
    [](const ::testing::TestParamInfo<LevelFault>& i) {
      // Test names can't hold spaces, so "wave 2 shown" is turned into "wave_2_shown".
      std::string n = i.param.what;
      for (char& c : n)
        if (c == ' ') c = '_';
      return n;
    });

// The complete knife passes first; each later check then differs from it in one point, the type
// asked for or one edit to a copy. The collider sits two levels down, under Spin, so the check has
// to search deeper than direct children.
TEST(DuelRules, AThrownObjectNeedsItsLineTrailSpinnerBodyAndTaggedCollider) {
  json w = json::parse(R"({"name": "Dao", "components": [
      {"type": "Weapon", "weaponType": "Dao", "aimLine": {"ref": "Line"}, "trail": {"ref": "Trail"}, "rotater": {"ref": "Spin"}},
      {"type": "Rigidbody", "isKinematic": true}],
    "children": [{"name": "Line", "components": [{"type": "LineRenderer"}, {"type": "DuoZiDanAimLine"}]},
                 {"name": "Trail"}, {"name": "Spin", "children": [{"name": "Hit", "tag": "Weapon",
                   "components": [{"type": "SphereCollider", "isTrigger": true}]}]}]})");
  EXPECT_EQ(All(CheckWeaponTemplate("W.json", w, WeaponType::Dao)), "");
  EXPECT_NE(All(CheckWeaponTemplate("W.json", w, WeaponType::ShiTou)).find("Weapon.weaponType: must be ShiTou"),
            std::string::npos);
  json untagged = w;
  untagged["children"][2]["children"][0]["tag"] = "Untagged";
  EXPECT_NE(All(CheckWeaponTemplate("W.json", untagged, WeaponType::Dao)).find("no collider on an object tagged"),
            std::string::npos);
  json lineless = w;
  // Removes the LineRenderer and leaves the DuoZiDanAimLine, so the reference still finds its
  // object and yet aimLine is reported.
  lineless["children"][0]["components"].erase(0);
  EXPECT_NE(All(CheckWeaponTemplate("W.json", lineless, WeaponType::Dao)).find("W.json: object \"Dao\" Weapon.aimLine"),
            std::string::npos);
}

// Moves the defender out of the level into a base template, then checks the level without and with
// that base.
TEST(DuelRules, ALevelFindsWhatItsBaseTemplateHolds) {
  json level = Level();
  json base = json::parse(R"({"name": "DuelLevel", "children": []})");
  auto& kids = level["children"];
  for (size_t i = 0; i < kids.size(); ++i)
    if (kids[i]["name"] == "Defender") {
      // The child is copied before it is erased, and the loop ends at once because erasing shifts
      // the later children down.
      base["children"].push_back(kids[i]);
      kids.erase(i);
      break;
    }
  level["template"] = "DuelLevel";
  EXPECT_NE(All(CheckDuelLevel("L.json", level)).find("names no object with a Defender"), std::string::npos)
      << "on its own the level misses the defender";
  EXPECT_EQ(All(CheckDuelLevel("L.json", level, {&base})), "") << "its base template holds it";
}
