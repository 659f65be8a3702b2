/*
 * Registers the content rules with the validator; the rules append readable problem lines to the
 * error list they are handed and carry on where they can. The table rule goes from parsed rows to
 * the level assets they name, builds those assets in the live scene for inspection, destroys them
 * again, and then checks the progression over the whole table. KindRuleProblems judges a template
 * before it is built and LevelProblems judges the built object. The level flow calls both before
 * it plays a level, so a change to either alters what validation reports as well as what the game
 * refuses to play.
 */
#include "game/flow/content_rules.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "engine/audio/clip.h"
#include "engine/content/registry.h"
#include "engine/content/resources.h"
#include "engine/content/template.h"
#include "engine/content/validator.h"
#include "engine/content/scene_manager.h"
#include "engine/core/scene.h"
#include "game/base/data_tables.h"
#include "game/base/tools.h"
#include "game/flow/global.h"
#include "game/flow/mini_game_kind.h"
#include "game/flow/progression.h"
#include "game/services/audio_manager.h"

namespace lockup {

namespace {

// Sounds played by name beyond the preloaded ones.
const char* const kPlayedSounds[] = {"UI_success", "UI_cash", "button", "getKey", "closedoor"};

// Type 8 with typeid_ 1 gives "Levels/Level_8_1". The same string is the key of `looked`, so the
// path and the key must keep being built here.
std::string AssetOf(const Level& l) { return Tools::Join("Levels/Level_", l.type, "_", l.typeid_); }

// Loads and parses one table, reporting what is wrong with its shape; the values in the rows are
// left to CheckRows. A missing table gives one error and an empty list, so callers can loop over
// the result without a test.
template <typename Row>
BetterList<Row> CheckTable(engine::Resources& resources, const std::string& name, std::vector<std::string>& errors) {
  auto asset = resources.Load<engine::TextAsset>("Data/" + name);
  if (!asset) {
    errors.push_back("missing table Data/" + name);
    return {};
  }
  std::vector<ShortRow> shortRows;
  auto rows = ParseTable<Row>(asset->bytes, &shortRows);
  auto file = resources.FileOf<engine::TextAsset>("Data/" + name);
  // Short rows are reported but stay in the returned list, so the later checks still see them.
  for (const ShortRow& r : shortRows)
    errors.push_back((file ? file->string() : name) + ":" + std::to_string(r.line) + ": the row has " +
                     std::to_string(r.cells) + " cells, " + std::to_string(r.expected) + " are read");
  return rows;
}

// A level places a key when it holds the key model (`KeyEntity`) that its manager shows while the
// flow shows keys.
bool PlacesKey(const engine::SceneObject& level) {
  for (engine::Component* c : level.GetComponentsInChildren<engine::Component>(true))
    if (c->TypeName() == "KeyEntity") return true;
  return false;
}

// `looked` holds the assets already built and whether each places a key, so an asset both tables
// name is reported once.
void CheckLevels(engine::Engine& engine, const std::string& table, std::map<std::string, bool>& looked,
                 std::vector<std::string>& errors) {
  engine::Resources& resources = engine.Get<engine::Resources>();
  if (!resources.Exists<engine::TextAsset>("Data/" + table)) return;  // "LevelB" is optional
  auto rows = CheckTable<Level>(resources, table, errors);
  if (rows.size == 0) errors.push_back("Data/" + table + " has no rows: no level can be loaded");
  // One missing asset does not stop the loop: the remaining rows are still checked, and just the
  // progression walk is given up.
  bool complete = true;
  for (const Level& l : rows) {
    std::string asset = AssetOf(l);
    if (!resources.Exists<engine::Template>(asset)) {
      errors.push_back("Data/" + table + " level " + std::to_string(l.id) + " names " + asset + ", which does not exist");
      complete = false;
      continue;
    }
    if (looked.count(asset)) continue;
    auto tpl = resources.Load<engine::Template>(asset);
    // The instance is built but FinishConstruction is not called, so the level is inspected
    // without being brought alive as it would be for play.
    engine::SceneObject* level = tpl ? engine::BuildInstance(engine.scene(), *tpl) : nullptr;
    // Recorded before the null test, so an asset that fails to build is entered as placing no key
    // and is not built again for a later row.
    looked[asset] = level && PlacesKey(*level);
    if (!level) continue;  // the file's own errors are reported with it
    for (const std::string& p : LevelProblems(*level, l.type)) errors.push_back(tpl->file + ": " + p);
    // Destroyed before the next row is handled, so the built levels do not pile up in the scene.
    engine.scene().DestroyNow(level);
  }
  if (!complete) return;  // the walk needs every level
  ProgressionRules rules;
  for (const MiniGameKind& kind : MiniGameKinds::All()) rules.kinds.push_back(kind.type);
  const std::vector<Level> tableRows(rows.begin(), rows.end());
  // The lookup with [] finds an existing entry for every row here: a row whose asset is missing
  // has already ended the function above, and the others were entered in the loop.
  for (const std::string& p : ProgressionProblems(tableRows, [&](const Level& l) { return looked[AssetOf(l)]; }, rules))
    errors.push_back("Data/" + table + ": " + p);
}

// Parses the table again to judge the values row by row. The extra arguments go straight to
// RowProblem, as the skin ids do for the key box rows. A missing table is passed over silently
// because CheckTable has already reported it.
template <typename Row, typename... Args>
void CheckRows(engine::Resources& resources, const std::string& name, std::vector<std::string>& errors,
               const Args&... args) {
  auto table = resources.Load<engine::TextAsset>("Data/" + name);
  if (!table) return;
  for (const Row& row : ParseTable<Row>(table->bytes))
    if (std::string problem = RowProblem(row, args...); !problem.empty())
      errors.push_back("Data/" + name + " row " + std::to_string(row.index) + ": " + problem);
}

// The first scene of the build list runs the level flow: it needs the flow and the progress store.
void CheckMainScene(engine::Engine& engine, std::vector<std::string>& errors) {
  auto* scenes = engine.Find<engine::SceneManager>();
  if (!scenes || scenes->buildScenes().empty()) return;
  const std::string path = "Scenes/" + scenes->buildScenes().front();
  auto asset = engine.Get<engine::Resources>().Load<engine::SceneAsset>(path);
  if (!asset) return;  // reported with the build list
  std::vector<std::string> ignored;  // the scene's own errors are reported with its file
  // This builds real objects in the current scene, so no return may be added between here and the
  // loop at the end that destroys them.
  auto roots = engine::BuildSceneObjects(engine, *asset, ignored);
  const std::pair<const char*, const char*> needed[] = {{"Global", "no level would be played"},
                                                       {"PrefsManager", "the player's progress would not be kept"}};
  for (auto [type, without] : needed) {
    // One matching component under any of the roots is enough. The match is on the exact type
    // name, not on a base type.
    bool found = false;
    for (engine::SceneObject* r : roots)
      for (engine::Component* c : r->GetComponentsInChildren<engine::Component>(true)) found = found || c->TypeName() == type;
    if (!found) errors.push_back(asset->file + ": no object holds " + type + ": " + without);
  }
  for (engine::SceneObject* r : roots) engine.scene().DestroyNow(r);
}

// Each kind's descriptor: its manager type is registered, its screen template exists and holds a
// screen at its root, and no other kind took its type or name.
void CheckKinds(engine::Engine& engine, std::vector<std::string>& errors) {
  auto& registry = engine.Get<engine::TypeRegistry>();
  auto& resources = engine.Get<engine::Resources>();
  for (const std::string& refused : MiniGameKinds::Refused()) errors.push_back(refused);
  // Looked up once for all kinds. If UIBase is not registered this is null, and every kind whose
  // screen template loads is then reported as holding no screen.
  const engine::TypeInfo* screenType = registry.Find("UIBase");
  for (const MiniGameKind& kind : MiniGameKinds::All()) {
    const std::string self = "kind '" + kind.name + "' (type " + std::to_string(kind.type) + "): ";
    const engine::TypeInfo* manager = registry.Find(kind.manager);
    if (!manager || !manager->creatable()) errors.push_back(self + "its manager type " + kind.manager + " is not registered");
    // An empty screen name means that the kind declares no screen, so the template checks do not
    // apply.
    if (kind.screen.empty()) continue;
    auto tpl = resources.Load<engine::Template>(kind.screen);
    if (!tpl || !tpl->root) {
      errors.push_back(self + "its screen template " + kind.screen + " does not exist");
      continue;
    }
    bool holdsScreen = false;
    // GetComponents looks at the root object alone, so a screen placed on a child does not count.
    // IsA also accepts types derived from UIBase.
    engine::InspectTemplate(engine, *tpl, [&](const engine::SceneObject& root) {
      for (engine::Component* c : root.GetComponents<engine::Component>())
        if (const engine::TypeInfo* t = registry.TypeOf(*c); t && screenType && t->IsA(*screenType)) holdsScreen = true;
    });
    if (!holdsScreen) errors.push_back(self + "its screen template " + kind.screen + " holds no screen (UIBase) at its root");
  }
}

// Each kind's own rules over every level asset of its type (Levels/Level_<type>_<id>), whether a
// table plays it yet or not.
void CheckKindRules(engine::Engine& engine, std::vector<std::string>& errors) {
  engine::Resources& resources = engine.Get<engine::Resources>();
  for (const auto& entry : resources.List()) {
    if (entry.kind != engine::Template::kAssetName) continue;
    int type = 0, id = 0;
    char rest = 0;
    // The trailing %c detects leftover text. "Levels/Level_8_1" converts two values and is taken,
    // "Levels/Level_8_1_old" converts three and is skipped, and "Levels/Level_8" converts one and
    // is skipped too.
    if (std::sscanf(entry.path.c_str(), "Levels/Level_%d_%d%c", &type, &id, &rest) != 2) continue;
    auto tpl = resources.Load<engine::Template>(entry.path);
    if (!tpl || !tpl->root) continue;  // a malformed file is reported by the file check
    for (std::string& problem : KindRuleProblems(engine, *tpl, type)) errors.push_back(std::move(problem));
  }
}

}  // namespace

// The set removes assets named by several rows or by both tables, and it orders them as text, so
// "Levels/Level_8_10" comes before "Levels/Level_8_2". A table that is absent or does not load
// adds nothing and is not reported here.
std::vector<std::string> LevelAssetsOfType(engine::Engine& engine, int type) {
  auto& resources = engine.Get<engine::Resources>();
  std::set<std::string> assets;
  for (const char* table : {"Level", "LevelB"})
    if (resources.Exists<engine::TextAsset>(std::string("Data/") + table))
      if (auto rows = DataReader::LoadCSV<Level>(resources, table))
        for (const Level& l : *rows)
          if (l.type == type) assets.insert(Tools::Join("Levels/Level_", l.type, "_", l.typeid_));
  return {assets.begin(), assets.end()};
}

// An empty result does not prove that rules ran: it is also returned when no kind claims the type,
// when the kind has no checkLevel, or when the template has no root.
std::vector<std::string> KindRuleProblems(engine::Engine& engine, const engine::Template& level, int type) {
  const MiniGameKind* kind = MiniGameKinds::Find(type);
  if (!kind || !kind->checkLevel || !level.root) return {};
  try {
    return kind->checkLevel(engine, level);
  } catch (const std::exception& e) {  // content the rule did not expect is a problem, not an abort
    return {level.file + ": the " + kind->name + " rules stopped on unexpected content: " + e.what()};
  }
}

std::vector<std::string> LevelProblems(const engine::SceneObject& level, int type) {
  std::vector<std::string> problems;
  const MiniGameKind* kind = MiniGameKinds::Find(type);
  const IManager* manager = nullptr;
  // For a known kind the component must carry exactly the manager type the kind names, so another
  // kind's manager counts as none. For an unclaimed type any IManager will do. The loop does not
  // stop at a match, so the last one found is asked.
  for (engine::Component* c : level.GetComponentsInChildren<engine::Component>(true))
    if (auto* m = dynamic_cast<const IManager*>(c); m && (!kind || c->TypeName() == kind->manager)) manager = m;
  if (!manager) {
    problems.push_back(kind ? "no object holds " + kind->manager + ", the " + kind->name + " manager"
                            : "no object holds a mini-game manager");
    return problems;
  }
  manager->CheckLevel(problems);
  return problems;
}

void AddContentRules(engine::Engine& engine) {
  auto& validator = engine.Get<engine::Validator>();
  validator.AddRule("tables", [](engine::Engine& e, std::vector<std::string>& errors) {
    engine::Resources& resources = e.Get<engine::Resources>();
    // CheckLevels returns quietly when its table is absent, which suits the optional one, so the
    // required table has to be reported here.
    if (!resources.Exists<engine::TextAsset>("Data/Level")) errors.push_back("missing table Data/Level");
    // Shared by both calls below: an asset named in "Level" and again in "LevelB" is built once,
    // and the second walk reuses the recorded key answer.
    std::map<std::string, bool> looked;
    CheckLevels(e, "Level", looked, errors);
    CheckLevels(e, "LevelB", looked, errors);
    std::vector<int> skinIds;
    // The skin ids come from the same pass that checks the skin table, and they must be complete
    // before the key box rows are compared with them below.
    for (const Skin& s : CheckTable<Skin>(resources, "Skin", errors)) skinIds.push_back(s.id);
    CheckTable<Reward_KeyBox>(resources, "Reward/Reward_KeyBox", errors);
    CheckTable<Reward_LuckyBox>(resources, "Reward/Reward_LuckyBox", errors);
    CheckTable<Reward_Progress>(resources, "Reward/Reward_Progress", errors);
    CheckRows<Reward_KeyBox>(resources, "Reward/Reward_KeyBox", errors, skinIds);
    CheckRows<Reward_LuckyBox>(resources, "Reward/Reward_LuckyBox", errors);
    CheckRows<Reward_Progress>(resources, "Reward/Reward_Progress", errors);
    std::string why;
    // Load yields nothing for an absent or malformed asset and explains itself in `why`; a loaded
    // one is then checked for its values.
    if (auto config = RewardConfig::Load(resources, "Data/Reward/Reward Config", &why))
      for (auto& problem : config->Check()) errors.push_back("Data/Reward/Reward Config: " + problem);
    else
      errors.push_back("Data/Reward/Reward Config is missing or malformed: " + why);
  });
  validator.AddRule("main scene", CheckMainScene);
  validator.AddRule("mini-game kinds", CheckKinds);
  validator.AddRule("kinds' level rules", CheckKindRules);
  validator.AddRule("sounds", [](engine::Engine& e, std::vector<std::string>& errors) {
    engine::Resources& resources = e.Get<engine::Resources>();
    std::vector<std::string> names = AudioManager::PreloadedNames();
    // Added to the preloaded names so that one loop covers both. A sound newly played by name has
    // to be entered in kPlayedSounds to be checked here.
    names.insert(names.end(), std::begin(kPlayedSounds), std::end(kPlayedSounds));
    for (const std::string& name : names)
      if (!resources.Exists<engine::AudioClip>("Audio/" + name)) errors.push_back("no clip Audio/" + name);
  });
}

}  // namespace lockup
