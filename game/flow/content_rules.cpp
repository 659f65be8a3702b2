#include "game/flow/content_rules.h"

#include "engine/audio/clip.h"
#include "engine/content/resources.h"
#include "engine/content/template.h"
#include "engine/content/validator.h"
#include "game/base/data_tables.h"
#include "game/base/tools.h"
#include "game/services/audio_manager.h"

namespace lockup {

namespace {

// Sounds played by name beyond the preloaded ones.
const char* const kPlayedSounds[] = {"UI_success", "UI_cash", "button", "getKey", "closedoor"};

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
  for (const ShortRow& r : shortRows)
    errors.push_back((file ? file->string() : name) + ":" + std::to_string(r.line) + ": the row has " +
                     std::to_string(r.cells) + " cells, " + std::to_string(r.expected) + " are read");
  return rows;
}

void CheckLevels(engine::Resources& resources, const std::string& table, std::vector<std::string>& errors) {
  if (!resources.Exists<engine::TextAsset>("Data/" + table)) return;  // "LevelB" is optional
  auto rows = CheckTable<Level>(resources, table, errors);
  if (rows.size == 0) errors.push_back("Data/" + table + " has no rows: no level can be loaded");
  for (const Level& l : rows) {
    std::string asset = Tools::Join("Levels/Level_", l.type, "_", l.typeid_);
    if (!resources.Exists<engine::Template>(asset))
      errors.push_back("Data/" + table + " level " + std::to_string(l.id) + " names " + asset + ", which does not exist");
  }
}

}  // namespace

void AddContentRules(engine::Engine& engine) {
  auto& validator = engine.Get<engine::Validator>();
  validator.AddRule("tables", [](engine::Engine& e, std::vector<std::string>& errors) {
    engine::Resources& resources = e.Get<engine::Resources>();
    if (!resources.Exists<engine::TextAsset>("Data/Level")) errors.push_back("missing table Data/Level");
    CheckLevels(resources, "Level", errors);
    CheckLevels(resources, "LevelB", errors);
    CheckTable<Skin>(resources, "Skin", errors);
    CheckTable<Reward_KeyBox>(resources, "Reward/Reward_KeyBox", errors);
    CheckTable<Reward_LuckyBox>(resources, "Reward/Reward_LuckyBox", errors);
    CheckTable<Reward_Progress>(resources, "Reward/Reward_Progress", errors);
    if (auto config = RewardConfig::Load(resources))
      for (auto& problem : config->Check()) errors.push_back("Data/Reward/Reward Config: " + problem);
    else
      errors.push_back("Data/Reward/Reward Config is missing or malformed");
  });
  validator.AddRule("sounds", [](engine::Engine& e, std::vector<std::string>& errors) {
    engine::Resources& resources = e.Get<engine::Resources>();
    std::vector<std::string> names = AudioManager::PreloadedNames();
    names.insert(names.end(), std::begin(kPlayedSounds), std::end(kPlayedSounds));
    for (const std::string& name : names)
      if (!resources.Exists<engine::AudioClip>("Audio/" + name)) errors.push_back("no clip Audio/" + name);
  });
}

}  // namespace lockup
