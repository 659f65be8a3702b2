// Content that is broken, or that loads but would play wrong, laid over the game's content: the
// validator reports each with its file and reason, and the game, started on it, says so in the
// log and goes on (or stops) without crashing.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include <nlohmann/json.hpp>

#include "engine/app/app.h"
#include "engine/content/validator.h"
#include "engine/testing/harness.h"
#include "game/dev/autoplay.h"
#include "game/flow/global.h"
#include "game/flow/mini_game_kind.h"
#include "game/lockup.h"

using namespace engine;
using engine::testing::Harness;
using engine::testing::HarnessOptions;
using nlohmann::json;

namespace {

// Reads from the source tree, past the engine and its overlays, so the cases start from the real
// content. A file that cannot be opened or parsed makes json::parse throw, which fails the test.
json ReadContent(const std::string& rel) {
  std::ifstream in(std::string(LOCKUP_SOURCE_DIR) + "/content/" + rel);
  return json::parse(in);
}

// A first level made of the real slap level (manager first, environment first child), changed by
// `edit`.
std::string FirstLevel(const std::function<void(json&)>& edit) {
  json level = ReadContent("MiniGames/Slap/SlapLevel.template.json");
  // The copy takes the name of the asset it is laid over. The edit runs after this, so it sees the
  // finished level and may change the name too.
  level["name"] = "Level_1_1";
  edit(level);
  return level.dump();
}

// The level the flow plays when the first is refused: the asset of the table's second row.
std::string SecondLevel() {
  std::ifstream in(std::string(LOCKUP_SOURCE_DIR) + "/content/Data/Level.csv");
  for (std::string line; std::getline(in, line);) {
    // The comma after the 2 keeps row 20 from matching, and the four characters of the prefix are
    // what substr(4) cuts off.
    if (line.rfind("*,2,", 0) != 0) continue;
    const std::string cells = line.substr(4);  // "type,typeid"
    const size_t comma = cells.find(',');
    // stoi stops at the first character that is no digit, so further cells or a carriage return do
    // no harm: "*,2,12,2,x" leaves "12,2,x" and gives "Level_12_2".
    return "Level_" + cells.substr(0, comma) + "_" + std::to_string(std::stoi(cells.substr(comma + 1)));
  }
  return "";
}

// Replaces the first occurrence only, and the text must hold one: otherwise find gives npos and
// replace throws. The out-of-range position needs this detour, since a json number is a double
// that cannot hold 1e400; the edit writes the mark "FAR" and the number is put into the dumped
// text.
std::string Replace(std::string text, const std::string& what, const std::string& with) {
  return text.replace(text.find(what), what.size(), with);
}

// Writes the text directly, each loop adding one half of the brackets: a depth of 2 gives
// Level_1_1 holding N holding N, the innermost with no children. The root comes on top of the
// depth.
std::string Nested(int depth) {
  std::string text = R"({"name": "Level_1_1", "children": [)";
  for (int i = 0; i < depth; ++i) text += R"({"name": "N", "children": [)";
  for (int i = 0; i < depth; ++i) text += "]}";
  return text + "]}";
}

// The two expected texts differ because the report names the file at fault, while the log may also
// say what the game does about it, such as "; the row is not used". Both are matched as parts of a
// line.
struct Case {
  const char* what;
  std::vector<std::pair<std::string, std::string>> files;  // overlay path, text
  const char* reported;                                     // in the validator's report
  const char* logged;                                       // in the log of a run on it
  std::string levelPlayed;                                  // the level the run makes, "" for none
};

// The level played tells how far a fault reaches. A position of 1e39 still parses as a double and
// fails only as a float, so that one field is refused and Level_1_1 is played; 1e400 fails the
// parse, the whole asset is lost and the second row's level comes on. A slap level without its
// manager or its two prisoners is passed over in the same way, whereas faults in the reward data
// leave Level_1_1 on.
std::vector<Case> Cases() {
  const char* config = "Data/Reward/Reward Config.json";
  const char* progress = "Data/Reward/Reward_Progress.csv";
  const char* keyBox = "Data/Reward/Reward_KeyBox.csv";
  const char* level = "Levels/Level_1_1.template.json";
  return {
      {"a number out of range in the tuning asset", {{config, R"({"StoreADRewardMoney": 1e400})"}},
       "Reward Config.json: number overflow parsing '1e400'", "number overflow parsing '1e400'", "Level_1_1"},
      {"a price beyond the integer range", {{config, R"({"StoreUnlockRandomMoney": [250, 3000000000]})"}},
       "StoreUnlockRandomMoney must be a whole number within the integer range, got 3000000000",
       "within the integer range", "Level_1_1"},
      {"a position out of range", {{level, Replace(FirstLevel([](json& l) { l["children"][0]["position"] = "FAR"; }),
                                                   "\"FAR\"", "[1e400, 0, 0]")}},
       "Level_1_1.template.json: number overflow", "Missing level asset Levels/Level_1_1", SecondLevel()},
      {"a position beyond the float range",
       {{level, FirstLevel([](json& l) { l["children"][0]["position"] = {1e39, 0, 0}; })}},
       "\"position\" must be [x, y, z] of finite numbers", "\"position\" must be [x, y, z] of finite numbers",
       "Level_1_1"},
      {"a zero quaternion",
       {{level, FirstLevel([](json& l) { l["children"][0]["rotation"] = {{"quaternion", {0, 0, 0, 0}}}; })}},
       "a quaternion needs a non-zero length", "a quaternion needs a non-zero length", "Level_1_1"},
      {"a name that is not text", {{level, FirstLevel([](json& l) { l["children"][0]["name"] = 5; })}},
       "\"name\" must be text, got an integer", "\"name\" must be text", "Level_1_1"},
      {"children nested 20,000 deep", {{level, Nested(20000)}}, "levels deep; at most 128 are read",
       "levels deep; at most 128 are read", SecondLevel()},
      {"a slap level with one prisoner",
       {{level, FirstLevel([](json& l) { l["components"][0]["fanRens"] = json::array({{{"ref", "Player"}}}); })}},
       "Level_1_1.template.json: DaErGuangManager: fanRens: a fight needs 2 prisoners (FanRenCtrl), the level gives 1",
       "the level gives 1; the level is not played", SecondLevel()},
      {"a slap level with no prisoner",
       {{level, FirstLevel([](json& l) { l["components"][0]["fanRens"] = json::array(); })}},
       "a fight needs 2 prisoners (FanRenCtrl), the level gives 0", "the level is not played", SecondLevel()},
      {"a level without its manager", {{level, FirstLevel([](json& l) { l["components"] = json::array(); })}},
       "Level_1_1.template.json: no object holds DaErGuangManager, the slap manager",
       "no object holds DaErGuangManager, the slap manager; the level is not played", SecondLevel()},
      {"a negative progress share", {{progress, "*,index,addProgress,rewardType,reward\n*,0,-25,1,13\n*,1,20,1,14\n"}},
       "Data/Reward/Reward_Progress row 0: addProgress -25 is below zero",
       "Data/Reward/Reward_Progress row 0: addProgress -25 is below zero; its share counts as none", "Level_1_1"},
      {"a key-chest prize of an unknown skin",
       {{keyBox, "*,index,kind,reward,boxCount,best\n*,1,0,2-99,1,1\n*,2,1,50-101,3,0\n"}},
       "Data/Reward/Reward_KeyBox row 1: skin 99 is not in Data/Skin",
       "Data/Reward/Reward_KeyBox row 1: skin 99 is not in Data/Skin; the row is not used", "Level_1_1"},
      {"a key-chest prize below zero",
       {{keyBox, "*,index,kind,reward,boxCount,best\n*,1,0,2-3,1,1\n*,2,1,-100,2,0\n"}},
       "Data/Reward/Reward_KeyBox row 2: the prize \"-100\" holds a part that is not a number above zero",
       "Data/Reward/Reward_KeyBox row 2: the prize \"-100\"", "Level_1_1"},
      {"an empty price list", {{config, R"({"StoreUnlockRandomMoney": []})"}},
       "StoreUnlockRandomMoney needs at least one price",
       "Data/Reward/Reward Config: StoreUnlockRandomMoney needs at least one price; the default is used", "Level_1_1"},
      {"a lucky-chest reward below zero",
       {{"Data/Reward/Reward_LuckyBox.csv", "*,index,reward,weight\n*,1,-100,40\n*,2,150,25\n"}},
       "Data/Reward/Reward_LuckyBox row 1: reward -100 is below zero",
       "Data/Reward/Reward_LuckyBox row 1: reward -100 is below zero; the row is not used", "Level_1_1"},
  };
}

// Finds the object by its name, not by the component it holds, so it relies on the scene naming
// these objects after their components. If no name matches, the scene comes back whole.
json MainSceneWithout(const std::string& type) {
  json scene = ReadContent("Scenes/Main.scene.json");
  auto& objects = scene["objects"];
  for (auto it = objects.begin(); it != objects.end(); ++it)
    if ((*it)["name"] == type) {
      // Erasing invalidates the loop's iterators, so the loop has to end here; only the first
      // match goes.
      objects.erase(it);
      break;
    }
  return scene;
}

// A match anywhere in a line is enough, so expected texts can leave out paths and endings.
bool Has(const std::vector<std::string>& lines, const std::string& text) {
  for (auto& l : lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

HarnessOptions Over(const engine::testing::TempDir& overlay) {
  HarnessOptions o;
  o.contentRoots = DefaultContentRoots();
  // The overlay goes in front so that its files take the place of the game's own at the same path,
  // while everything it does not hold still comes from the default roots.
  o.contentRoots.insert(o.contentRoots.begin(), overlay.path());
  return o;
}

}  // namespace

TEST(BadContent, EachFaultIsReportedAndTheGameGoesOnWithoutIt) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    // Declared before the harness and so destroyed after it: the folder has to last as long as the
    // game may read from it. A new one for each case keeps the faults apart.
    engine::testing::TempDir overlay;
    for (auto& [path, text] : c.files) overlay.Write(path, text);
    Harness h(lockup::Definition(), Over(overlay));
    ASSERT_TRUE(h.booted());
    h.Advance(3.0);
    EXPECT_TRUE(h.LogContains(c.logged, LogLevel::Warning)) << "the run says what it refused";
    lockup::Global* global = lockup::Global::Instance();
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(global->CurLevelName, c.levelPlayed);
    EXPECT_NE(global->curManager(), nullptr) << "a playable level is on";
    // The same engine is checked after it has played, so one boot serves both the log and the
    // report.
    auto report = h.engine().Get<Validator>().Run(h.engine());
    EXPECT_TRUE(Has(report.errors, c.reported)) << ::testing::PrintToString(report.errors);
  }
}

TEST(BadContent, AValueTheCheckRefusesIsNotPlayedOn) {
  engine::testing::TempDir overlay;
  // Both values parse without trouble and are of the right type; it is their content, no price at
  // all and a reward of 0, that the check turns down.
  overlay.Write("Data/Reward/Reward Config.json", R"({"StoreUnlockRandomMoney": [], "StoreADRewardMoney": 0})");
  Harness h(lockup::Definition(), Over(overlay));
  ASSERT_TRUE(h.booted());
  h.Advance(1.0);
  const auto& config = lockup::Global::Instance()->rewardConfig;
  ASSERT_TRUE(config);
  // Compared with a default-made config rather than with fixed numbers, so the test still holds
  // when the defaults are retuned.
  EXPECT_EQ(config->StorePrice(0), lockup::RewardConfig().StorePrice(0)) << "a skin is never free";
  EXPECT_EQ(config->StoreADRewardMoney, lockup::RewardConfig().StoreADRewardMoney);
}

// A level of each kind laid first in the level table, broken so that its kind cannot play it.
struct Unplayable {
  const char* what;
  // Together they name the asset and fill the table's first row: 5 and 1 give Levels/Level_5_1 and
  // "*,1,5,1".
  int type, variant;
  std::function<void(json&)> edit;
  // Looked for both in the validator's report and in the error log of a run, so the two have to
  // share this wording.
  const char* reason;
};

// Searches depth first, the object itself before its children, and gives the first match or null.
// The pointer leads into the tree passed in, so it holds only until the arrays around it are
// changed.
json* FindObject(json& o, const std::string& name) {
  if (o.value("name", "") == name) return &o;
  if (o.contains("children"))
    for (json& c : o["children"])
      if (json* found = FindObject(c, name)) return found;
  return nullptr;
}

// Each case is validated first and then played, on the same overlay. The table has the broken
// level in row 1 and Level_1_1 in row 2, so passing by the first must end on the second.
TEST(BadContent, ALevelItsKindCannotPlayIsPassedByWhenItLoads) {
  const Unplayable cases[] = {
      {"a bus level without buses", 5, 1,
       [](json& l) { l["overrides"][""]["components"][0]["qiuChes"] = json::array(); },
       "JiCheManager: qiuChes: 0 buses; at least 2"},
      {"a bus level with a speed of 0", 5, 1, [](json& l) { l["overrides"][""]["components"][0]["speed"] = 0; },
       "JiCheManager: speed: must be above 0"},
      {"a duel without attackers", 3, 1,
       [](json& l) {
         l["components"][0]["attackers"] = json::array();
         l["components"][0]["attackers1"] = json::array();
       },
       "a duel needs at least two waves"},
      {"an escape without its guard", 10, 1,
       [](json& l) {
         // The variants state only what differs from the base, which places the guard.
         l = ReadContent("MiniGames/Escape/EscapeLevel.template.json");
         // The base has replaced the whole variant, its name included, so the name is set again.
         l["name"] = "Level_10_1";
         json* guard = FindObject(l, "Guard");
         // A failed ASSERT leaves only this lambda, not the test; it is here to keep a null guard
         // from being used below.
         ASSERT_NE(guard, nullptr);
         json kept = json::array();
         for (const json& c : (*guard)["components"])
           if (c.value("type", "") != "YuJing") kept.push_back(c);
         (*guard)["components"] = kept;
         // The manager's own yuJing entry goes with the component, so that the fault is the absent
         // guard and not a reference left pointing to it.
         l["components"][0].erase("yuJing");
       },
       "no object holds the YuJing guard the manager needs"},
      {"a money level without inmates", 12, 1,
       [](json& l) {
         l = ReadContent("MiniGames/Money/MoneyLevel.template.json");
         l["name"] = "Level_12_1";
         l["components"][0]["yuYous"] = json::array();
       },
       "ZhaoYuYouManager.yuYous: needs at least one inmate"},
  };
  for (const Unplayable& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string asset = "Levels/Level_" + std::to_string(c.type) + "_" + std::to_string(c.variant);
    json level = ReadContent(asset + ".template.json");
    c.edit(level);
    engine::testing::TempDir overlay;
    overlay.Write(asset + ".template.json", level.dump());
    overlay.Write("Data/Level.csv", "*,id,type,typeid\n*,1," + std::to_string(c.type) + "," + std::to_string(c.variant) +
                                        "\n*,2,1,1\n");
    // The validating harness lives only inside this lambda, so it is gone before the playing one
    // is made and the two games never run side by side.
    auto report = [&] {
      Harness v(lockup::Definition(), Over(overlay));
      return v.engine().Get<Validator>().Run(v.engine());
    }();
    EXPECT_TRUE(Has(report.errors, c.reason)) << "--validate refuses it: " << ::testing::PrintToString(report.errors);

    // Global's statics outlast a harness. Without this the count of levels passed by would carry
    // over from case to case, and the check for 1 below would fail from the second case on.
    lockup::Global::ResetStatics();
    Harness h(lockup::Definition(), Over(overlay));
    ASSERT_TRUE(h.booted());
    h.Advance(2.0);
    EXPECT_TRUE(h.LogContains(c.reason, LogLevel::Error)) << "the run says why";
    EXPECT_TRUE(h.LogContains("the level is not played", LogLevel::Error));
    // Drops the seven characters of "Levels/", leaving for example "Level_5_1.template.json".
    EXPECT_TRUE(h.LogContains(asset.substr(7) + ".template.json", LogLevel::Error)) << "and names the file";
    lockup::Global* global = lockup::Global::Instance();
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(global->CurLevelName, "Level_1_1") << "the next row's level is played";
    EXPECT_EQ(lockup::Global::levelsPassedBy, 1);
    // Only the first case goes on to the long autoplay run. The comparison is by address, so the
    // loop has to bind c by reference; a copy would never be equal.
    if (&c != &cases[0]) continue;
    // Autoplay plays on, then says that a level was passed by and fails.
    std::vector<std::string> lines;
    lockup::Autoplay& driver = lockup::Autoplay::Start(h.engine(), 1);
    driver.print = [&](const std::string& line) { lines.push_back(line); };
    ASSERT_TRUE(h.RunUntil([&] { return h.engine().quitRequested(); }, 300));
    // Autoplay was asked for one level and gets to play one, yet the level passed by still has to
    // show in the exit code.
    EXPECT_EQ(h.engine().exitCode(), 3);
    EXPECT_TRUE(Has(lines, "1 level assets could not be played and were passed by")) << ::testing::PrintToString(lines);
  }
}

TEST(BadContent, AKindsDescriptorIsChecked) {
  auto kind = [](int type, std::string name, std::string manager, std::string screen) {
    lockup::MiniGameKind k;
    k.type = type;
    k.name = name;
    k.prefix = name;
    k.manager = std::move(manager);
    k.screen = std::move(screen);
    return k;
  };
  // Each kind carries its own fault: twin takes the type number slap already has, ghost names a
  // manager and a screen that do not exist, and blank names a template that exists but is a level,
  // with no UIBase at its root.
  lockup::ExtraKinds() = {kind(1, "twin", "DaErGuangManager", ""),
                          kind(77, "ghost", "GhostManager", "MiniGames/Ghost/UIGhost"),
                          kind(78, "blank", "DaErGuangManager", "Levels/Level_1_1")};
  engine::testing::TempDir overlay;
  Harness h(lockup::Definition(), Over(overlay));
  auto report = h.engine().Get<Validator>().Run(h.engine());
  // The list is shared by the whole program, so it is emptied as soon as the report is made; kinds
  // left in it would reach the tests that follow.
  lockup::ExtraKinds().clear();
  // Four lines from three kinds: ghost has two faults, and the first must not keep the second from
  // being reported.
  for (const char* expected : {"mini-game kind 'twin' (type 1) clashes with kind 'slap' (type 1)",
                               "kind 'ghost' (type 77): its manager type GhostManager is not registered",
                               "kind 'ghost' (type 77): its screen template MiniGames/Ghost/UIGhost does not exist",
                               "kind 'blank' (type 78): its screen template Levels/Level_1_1 holds no screen (UIBase) at its root"})
    EXPECT_TRUE(Has(report.errors, expected)) << expected << "\n" << ::testing::PrintToString(report.errors);
}

TEST(BadContent, AMainSceneWithoutTheFlowOrTheStoreIsReportedAndPlaysNoLevel) {
  for (const char* missing : {"PrefsManager", "Global"}) {
    SCOPED_TRACE(missing);
    engine::testing::TempDir overlay;
    overlay.Write("Scenes/Main.scene.json", MainSceneWithout(missing).dump());
    Harness h(lockup::Definition(), Over(overlay));
    h.Advance(3.0);
    // Without the PrefsManager object Global still exists and can be asked for its manager; in the
    // other case Global itself is what was taken out. The std::string makes this compare text, not
    // pointers.
    if (std::string(missing) == "PrefsManager") {
      EXPECT_TRUE(h.LogContains("The scene holds no PrefsManager: the player's progress cannot be kept", LogLevel::Error));
      ASSERT_NE(lockup::Global::Instance(), nullptr);
      EXPECT_EQ(lockup::Global::Instance()->curManager(), nullptr) << "no level is played on";
    }
    // HasKey tells a level never written from one saved as 1, which a read with a default of 1
    // could not.
    EXPECT_FALSE(h.prefs().HasKey("CurLevel")) << "nothing was played, so nothing was saved";
    auto report = h.engine().Get<Validator>().Run(h.engine());
    EXPECT_TRUE(Has(report.errors, "Main.scene.json: no object holds " + std::string(missing)))
        << ::testing::PrintToString(report.errors);
  }
}
