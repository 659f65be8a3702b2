#include "game/minigames/rubbish/actors.h"

#include <algorithm>

#include "engine/core/scene_object.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "game/minigames/rubbish/aim_line.h"
#include "game/minigames/rubbish/la_ji_tong.h"
#include "game/minigames/rubbish/reng_ping_zi_manager.h"

namespace lockup {

namespace {

// The aim line's end: a piece's width round its last point.
void AddLineEnd(const AimLine& line, const engine::Camera& cam, std::vector<ActorOnScreen>& out) {
  if (!line.object().activeInHierarchy() || line.Count() < 2) return;
  const float r = std::max(line.radius, 0.05f);
  const engine::Vec3 end = line.End();
  const engine::Vec3 right = cam.transform().right() * r, up = cam.transform().up() * r;
  engine::Vec2 lo(1e30f), hi(-1e30f);
  for (const engine::Vec3& corner : {end - right - up, end - right + up, end + right - up, end + right + up}) {
    const engine::Vec3 p = cam.WorldToScreenPoint(corner);
    if (p.z <= 0) return;
    lo = glm::min(lo, engine::Vec2(p));
    hi = glm::max(hi, engine::Vec2(p));
  }
  out.push_back({"AimLineEnd", lo.x, lo.y, hi.x - lo.x, hi.y - lo.y});
}

}  // namespace

std::vector<ActorOnScreen> RubbishActors(engine::Engine&) {
  std::vector<ActorOnScreen> out;
  RengPingZiManager* m = RengPingZiManager::Instance();
  if (!m || !m->cam) return out;
  if (LaJiTong* bin = m->Current()) minigame::AddActor(&bin->object(), out, m->cam.get());
  // Thrown pieces, while they fly or roll; one lying still (in a bin or on the floor) is done with,
  // and the one in hand sits at the launch point.
  for (engine::Rigidbody* piece : m->object().GetComponentsInChildren<engine::Rigidbody>())
    if (piece->object().CompareTag("LaJi") && !piece->isKinematic && glm::length(piece->velocity()) > LaJiTong::kRestSpeed)
      minigame::AddActor(&piece->object(), out, m->cam.get());
  if (m->aimLine) AddLineEnd(*m->aimLine, *m->cam, out);
  return out;
}

}  // namespace lockup
