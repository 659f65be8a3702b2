#include "game/minigames/cups/actors.h"

#include <algorithm>

#include "game/minigames/cups/huan_wei_zhi_cha.h"
#include "game/minigames/cups/huan_wei_zhi_manager.h"

namespace lockup {

namespace {
constexpr float kHandReach = 0.09f;  // half the size of a hand
}

std::vector<ActorOnScreen> CupsActors(engine::Engine&) {
  std::vector<ActorOnScreen> out;
  HuanWeiZhiManager* m = HuanWeiZhiManager::Instance();
  if (!m) return out;
  for (const auto& cup : m->cups)
    if (cup) minigame::AddActor(cup.get(), out);
  // The coin shows while it lies under no cup: before the shuffle and once its cup is lifted.
  if (m->coin) {
    const engine::Transform* on = m->coin->transform().parent();
    const bool underACup =
        std::any_of(m->cups.begin(), m->cups.end(), [on](const auto& cup) { return cup && &cup->transform() == on; });
    if (!underACup) minigame::AddActor(m->coin.get(), out);
  }
  if (m->huanWeiZhiCha) minigame::AddHands(m->huanWeiZhiCha->anim.get(), kHandReach, out);
  return out;
}

}  // namespace lockup
