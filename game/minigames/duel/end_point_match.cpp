/*
 * Moves its object along with the defender's head as it leans, in x and z only. Update retries
 * Init until a head can be found; from then on the start values stay fixed.
 */
#include "game/minigames/duel/end_point_match.h"

#include "engine/content/registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "game/minigames/duel/defender.h"
#include "game/minigames/duel/duo_zi_dan_manager.h"

namespace lockup {

namespace {
engine::SceneObject* DefenderHead() {
  DuoZiDanManager* m = DuoZiDanManager::Instance();
  Defender* d = m ? m->defender.get() : nullptr;
  return d ? d->head() : nullptr;
}
}  // namespace

void EndPointMatch::Init() {
  if (hasInited) return;
  engine::SceneObject* head = DefenderHead();
  if (!head) return;
  hasInited = true;
  startPos = head->transform().position();
  offset = object().transform().position() - startPos;
}

void EndPointMatch::Update() {
  Init();
  engine::SceneObject* head = DefenderHead();
  if (!hasInited || !head) return;
  const engine::Vec3 h = head->transform().position();
  // If the head starts at (0, 1.6, 0) and the object at (0, 1.4, 0), the offset is (0, -0.2, 0). A
  // head leaning to (-0.5, 1.3, 0) puts the object at (-0.5, 1.4, 0).
  object().transform().SetPosition(engine::Vec3(h.x, startPos.y, h.z) + offset);
}

void EndPointMatch::Register(engine::TypeRegistry& registry) {
  registry.Register<EndPointMatch>()
      .Field("startPos", &EndPointMatch::startPos)
      .Field("offset", &EndPointMatch::offset)
      .Field("hasInited", &EndPointMatch::hasInited);
}

}  // namespace lockup
