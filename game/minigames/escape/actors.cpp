/*
 * Passes the current manager's guard, with the level's camera or null, to AddActor; without a
 * manager or a guard the list stays empty.
 */
#include "game/minigames/escape/actors.h"

#include "game/minigames/escape/yu_jing.h"
#include "game/minigames/escape/yue_yu_cam_ctrl.h"
#include "game/minigames/escape/yue_yu_manager.h"

namespace lockup {

std::vector<ActorOnScreen> EscapeActors(engine::Engine&) {
  std::vector<ActorOnScreen> out;
  YueYuManager* m = YueYuManager::Instance();
  if (m && m->yuJing) minigame::AddActor(&m->yuJing->object(), out, m->cam ? m->cam->GetCam() : nullptr);
  return out;
}

}  // namespace lockup
