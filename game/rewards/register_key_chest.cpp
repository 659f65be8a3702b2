#include "engine/content/registry.h"
#include "engine/content/resources.h"
#include "engine/content/validator.h"
#include "engine/core/engine.h"
#include "game/base/data_tables.h"
#include "game/rewards/registration.h"
#include "game/rewards/best_grid.h"
#include "game/rewards/key_entity.h"
#include "game/rewards/little_chest.h"
#include "game/rewards/ui_best_reward.h"

namespace lockup {

// The types of the key chest, and the rule that its table names a best skin row.
void RegisterKeyChest(engine::Engine& engine) {
  auto& registry = engine.Get<engine::TypeRegistry>();
  LittleChest::Register(registry);
  KeyEntity::Register(registry);
  BestGrid::Register(registry);
  UIBestReward::Register(registry);
  engine.Get<engine::Validator>().AddRule("key chest", [](engine::Engine& e, std::vector<std::string>& errors) {
    const std::string file = "Data/Reward/Reward_KeyBox";
    auto rows = DataReader::LoadCSV<Reward_KeyBox>(e.Get<engine::Resources>(), "Reward/Reward_KeyBox");
    if (!rows) return;  // the tables rule reports a missing table
    const int row = UIBestReward::BestSkinRow(*rows);
    if (row < 0 || !(*rows)[row].skin)
      errors.push_back(file + ": no row is flagged both best and skin (kind 0, best 1)");
  });
}

}  // namespace lockup
