/*
 * Registers the lucky chest's component types and a content rule that checks its reward table when
 * the validator runs it. The rule adds messages to the list it is given and does not stop at the
 * first bad row, so one run reports them all.
 */
#include "engine/content/registry.h"
#include "engine/content/resources.h"
#include "engine/content/validator.h"
#include "engine/core/engine.h"
#include "game/base/data_tables.h"
#include "game/rewards/registration.h"
#include "game/rewards/big_chest.h"
#include "game/rewards/ui_reward.h"

namespace lockup {

// The types of the lucky chest, and the rule that its table can be drawn from.
void RegisterLuckyChest(engine::Engine& engine) {
  auto& registry = engine.Get<engine::TypeRegistry>();
  BigChest::Register(registry);
  UIReward::Register(registry);
  engine.Get<engine::Validator>().AddRule("lucky chest", [](engine::Engine& e, std::vector<std::string>& errors) {
    const std::string file = "Data/Reward/Reward_LuckyBox";
    auto rows = DataReader::LoadCSV<Reward_LuckyBox>(e.Get<engine::Resources>(), "Reward/Reward_LuckyBox");
    if (!rows) return;  // the tables rule reports a missing table
    for (const Reward_LuckyBox& row : *rows) {
      // A weight of 0 is accepted here; the check after the loop covers a table where no row can
      // be drawn.
      if (row.weight < 0)
        errors.push_back(file + ": row " + std::to_string(row.index) + ": weight " + std::to_string(row.weight) +
                         " is negative (the row can never be drawn)");
      if (row.reward < 0)
        errors.push_back(file + ": row " + std::to_string(row.index) + ": reward " + std::to_string(row.reward) +
                         " is negative");
    }
    // Weights of 0, 0 and 5 pass, while 0, 0 and 0 add this error once for the whole table.
    if (UIReward::WeightSum(*rows) <= 0) errors.push_back(file + ": no row has a weight above 0 (the chest pays 0)");
  });
}

}  // namespace lockup
