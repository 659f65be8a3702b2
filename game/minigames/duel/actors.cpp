#include "game/minigames/duel/actors.h"

#include <glm/geometric.hpp>

#include "engine/render/camera.h"
#include "game/minigames/duel/attacker.h"
#include "game/minigames/duel/defender.h"
#include "game/minigames/duel/duo_zi_dan_manager.h"
#include "game/minigames/duel/weapon.h"

namespace lockup {

std::vector<ActorOnScreen> DuelActors(engine::Engine&) {
  std::vector<ActorOnScreen> out;
  DuoZiDanManager* m = DuoZiDanManager::Instance();
  if (!m) return out;
  const engine::Camera* cam = m->cam ? m->cam.get() : engine::Camera::main();
  // An attacker's object that has flown past the defender, nearer the camera than he stands, is
  // dodged or has hit: the player no longer watches it as it leaves the bottom of the screen.
  auto ahead = [&](const engine::SceneObject& o) {
    if (!cam || !m->defender) return true;
    const engine::Transform& c = cam->transform();
    const float defender = glm::dot(m->defender->object().transform().position() - c.position(), c.forward());
    return glm::dot(o.transform().position() - c.position(), c.forward()) > defender;
  };
  for (const auto& a : m->curAttackers) {
    if (!a) continue;
    minigame::AddActor(&a->object(), out, cam);
    if (a->weapon && ahead(a->weapon->object())) minigame::AddActor(&a->weapon->object(), out, cam);
  }
  for (const auto& w : m->weapons)
    if (w) minigame::AddActor(&w->object(), out, cam);
  return out;
}

}  // namespace lockup
