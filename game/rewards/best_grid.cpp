/*
 * Passes a tap on a key chest cell to the key chest's screen, found through the UI manager, with
 * the cell's Index telling the screen which one was tapped.
 */
#include "game/rewards/best_grid.h"

#include "engine/content/registry.h"
#include "game/rewards/ui_best_reward.h"
#include "game/screens/ui_manager.h"

namespace lockup {

void BestGrid::Click() {
  UIManager* ui = UIManager::Instance();
  if (!ui) return;
  // The manager's reference is cast down here; if it is null or another type of screen, the tap
  // does nothing.
  if (auto* chest = dynamic_cast<UIBestReward*>(ui->uiBestReward.get())) chest->ClickGrid(Index);
}

void BestGrid::Register(engine::TypeRegistry& registry) {
  registry.Register<BestGrid>()
      .Inherits<UIListener>(registry)
      .Field("coin", &BestGrid::coin)
      .Field("best", &BestGrid::best)
      .Field("bg", &BestGrid::bg)
      .Field("coinNum", &BestGrid::coinNum)
      .Field("openEffect", &BestGrid::openEffect)
      .Field("IsSkin", &BestGrid::IsSkin)
      .Field("MoneyCount", &BestGrid::MoneyCount)
      .Field("IsBest", &BestGrid::IsBest)
      .Field("Index", &BestGrid::Index)
      .Field("IsOpened", &BestGrid::IsOpened)
      .Method("Click", &BestGrid::Click);
}

}  // namespace lockup
