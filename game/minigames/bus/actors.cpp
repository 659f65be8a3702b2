#include "game/minigames/bus/actors.h"

#include "engine/render/camera.h"
#include "game/minigames/bus/ji_che_manager.h"
#include "game/minigames/bus/qiu_che.h"

namespace lockup {

std::vector<ActorOnScreen> BusActors(engine::Engine&) {
  std::vector<ActorOnScreen> out;
  JiCheManager* m = JiCheManager::Instance();
  // The bus while it is whole: a burst leaves only flying pieces.
  QiuChe* bus = m ? m->CurrentBus() : nullptr;
  if (bus && (!bus->back || bus->back->activeInHierarchy())) minigame::AddActor(&bus->object(), out, m->cam.get());
  return out;
}

}  // namespace lockup
