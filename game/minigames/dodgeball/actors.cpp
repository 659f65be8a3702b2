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
  if (m->runner) minigame::AddActor(&m->runner->object(), out, cam);
  for (const auto& r : m->aiRunners)
    if (r) minigame::AddActor(&r->object(), out, cam);
  return out;
}

}  // namespace lockup
