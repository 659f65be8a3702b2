#include "game/minigames/duel/actors.h"

#include "game/minigames/duel/attacker.h"
#include "game/minigames/duel/duo_zi_dan_manager.h"
#include "game/minigames/duel/weapon.h"

namespace lockup {

std::vector<ActorOnScreen> DuelActors(engine::Engine&) {
  std::vector<ActorOnScreen> out;
  DuoZiDanManager* m = DuoZiDanManager::Instance();
  if (!m) return out;
  for (const auto& a : m->curAttackers) {
    if (!a) continue;
    minigame::AddActor(&a->object(), out);
    if (a->weapon) minigame::AddActor(&a->weapon->object(), out);
  }
  for (const auto& w : m->weapons)
    if (w) minigame::AddActor(&w->object(), out);
  return out;
}

}  // namespace lockup
