/*
 * Gathers screen positions for the inmates first and then the officers of the current manager,
 * skipping empty references; with no manager the list comes back empty.
 */
#include "game/minigames/money/actors.h"

#include "game/minigames/money/jing_cha_controller.h"
#include "game/minigames/money/yu_you_ctrl.h"
#include "game/minigames/money/zhao_yu_you_manager.h"

namespace lockup {

std::vector<ActorOnScreen> MoneyActors(engine::Engine&) {
  std::vector<ActorOnScreen> out;
  ZhaoYuYouManager* m = ZhaoYuYouManager::Instance();
  if (!m) return out;
  for (const auto& inmate : m->yuYous)
    if (inmate) minigame::AddActor(&inmate->object(), out);
  for (const auto& officer : m->jingChas)
    if (officer) minigame::AddActor(&officer->object(), out);
  return out;
}

}  // namespace lockup
