#include "game/minigames/dodgeball/actors.h"

#include "engine/render/camera.h"
#include "game/minigames/dodgeball/runner.h"
#include "game/minigames/dodgeball/za_ren_cam_ctrl.h"
#include "game/minigames/dodgeball/za_ren_manager.h"

namespace lockup {

// Round the bottle, the prisoners it may pick; once the match is live, those in the race. While
// they walk to the start line under the swinging camera, and once the match is decided, the
// player can do nothing and watches none of them.
std::vector<ActorOnScreen> DodgeballActors(engine::Engine&) {
  std::vector<ActorOnScreen> out;
  ZaRenManager* m = ZaRenManager::Instance();
  if (!m || !(m->IsSpinning() || m->IsStart())) return out;
  const engine::Camera* cam = m->runCam && m->runCam->enabled() && m->runCam->object().activeInHierarchy()
                                  ? m->runCam.get()
                                  : m->camCtrl ? m->camCtrl->GetCam() : nullptr;
  if (m->IsSpinning()) {
    if (m->runner) minigame::AddActor(&m->runner->object(), out, cam);
    for (const auto& r : m->aiRunners)
      if (r) minigame::AddActor(&r->object(), out, cam);
    return out;
  }
  // Throwing, the player's prisoner throws at the runners still up. Running, he runs with the
  // others and the one the bottle picked throws at him: he watches himself and those ahead of him.
  if (m->runner && !m->isShooting) minigame::AddActor(&m->runner->object(), out, cam);
  for (size_t i = 0; i < m->aiRunners.size(); ++i) {
    const Runner* r = m->aiRunners[i].get();
    if (!r || r->IsDead) continue;
    if (m->isShooting || (int(i) != m->selectIndex && m->runner && r->BasePos().z >= m->runner->BasePos().z))
      minigame::AddActor(&r->object(), out, cam);
  }
  return out;
}

}  // namespace lockup
