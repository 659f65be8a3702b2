#include "game/minigames/dialogue/actors.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "game/minigames/dialogue/dui_hua_cha.h"
#include "game/minigames/dialogue/dui_hua_manager.h"
#include "game/minigames/dialogue/shen_xun_guan.h"

namespace lockup {

namespace {
constexpr float kHandReach = 0.09f;  // half the size of a hand
}

std::vector<ActorOnScreen> DialogueActors(engine::Engine&) {
  std::vector<ActorOnScreen> out;
  DuiHuaManager* m = DuiHuaManager::Instance();
  if (!m) return out;
  const engine::Camera* camera = m->cam ? m->cam->GetComponent<engine::Camera>() : nullptr;
  const bool turnedRound = m->player && m->player->hasInited && m->cam && m->camPos &&
                          glm::distance(m->cam->transform().position(), m->camPos->transform().position()) < 0.01f;
  if (turnedRound) {  // the ending scene, the camera round at the side: both stand in full view
    if (m->shenXunGuan) minigame::AddActor(&m->shenXunGuan->object(), out, camera);
    if (m->player) minigame::AddActor(&m->player->object(), out, camera);
    return out;
  }
  if (!m->shenXunGuan) return out;
  // Across the table he shows from his cap down to his hands on it; the table hides the rest.
  minigame::AddActor(&m->shenXunGuan->object(), out, camera);
  std::vector<ActorOnScreen> hands;
  minigame::AddHands(m->shenXunGuan->anim.get(), kHandReach, hands, camera);
  if (out.empty() || hands.empty()) return out;
  ActorOnScreen& him = out.front();
  float lowest = hands.front().y;
  for (const ActorOnScreen& hand : hands) lowest = std::min(lowest, hand.y);
  const float top = him.y + him.height;
  him.y = std::clamp(lowest, him.y, top);
  him.height = top - him.y;
  return out;
}

}  // namespace lockup
