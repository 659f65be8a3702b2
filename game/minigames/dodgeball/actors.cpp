#include "game/minigames/dodgeball/actors.h"

#include "engine/render/camera.h"
#include "game/minigames/dodgeball/runner.h"
#include "game/minigames/dodgeball/za_ren_cam_ctrl.h"
#include "game/minigames/dodgeball/za_ren_manager.h"

namespace lockup {

std::vector<ActorOnScreen> DodgeballActors(engine::Engine&) {
  std::vector<ActorOnScreen> out;
  ZaRenManager* m = ZaRenManager::Instance();
  if (!m) return out;
  const engine::Camera* cam = m->runCam && m->runCam->enabled() && m->runCam->object().activeInHierarchy()
                                  ? m->runCam.get()
                                  : m->camCtrl ? m->camCtrl->GetCam() : nullptr;
  // Throwing, the player's prisoner throws and the others run; running, he runs with the others
  // and the one the bottle picked throws.
  if (m->runner && !m->isShooting) minigame::AddActor(&m->runner->object(), out, cam);
  for (size_t i = 0; i < m->aiRunners.size(); ++i)
    if (m->aiRunners[i] && (m->isShooting || int(i) != m->selectIndex))
      minigame::AddActor(&m->aiRunners[i]->object(), out, cam);
  return out;
}

}  // namespace lockup
