/*
 * Gives the opponent, entry 1 of the manager's prisoners, as the slap fight's actor; the list
 * stays empty without a manager or such a prisoner.
 */
#include "game/minigames/slap/actors.h"

#include "game/minigames/slap/da_er_guang_manager.h"
#include "game/minigames/slap/fan_ren_ctrl.h"

namespace lockup {

std::vector<ActorOnScreen> SlapActors(engine::Engine&) {
  std::vector<ActorOnScreen> out;
  DaErGuangManager* m = DaErGuangManager::Instance();
  if (m && m->fanRens.size() > 1 && m->fanRens[1]) minigame::AddActor(&m->fanRens[1]->object(), out);
  return out;
}

}  // namespace lockup
