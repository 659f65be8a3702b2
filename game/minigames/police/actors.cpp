#include "game/minigames/police/actors.h"

#include "engine/ui/rect_transform.h"
#include "game/minigames/police/jing_cha_ctrl.h"
#include "game/minigames/police/shou_ctrl.h"
#include "game/minigames/police/ui_zhao_jing_cha.h"
#include "game/minigames/police/zhao_jing_cha_manager.h"

namespace lockup {

std::vector<ActorOnScreen> PoliceActors(engine::Engine&) {
  std::vector<ActorOnScreen> out;
  ZhaoJingChaManager* m = ZhaoJingChaManager::Instance();
  // Behind cover the player sees only the cover; the search starts once he looks out.
  if (!m || m->IsEnd || !m->shou || !m->shou->IsAim()) return out;
  // A found officer is greyed and no longer a threat: he leaves the player's watch.
  for (const auto& officer : m->jingChas)
    if (officer && !officer->isGray && officer->Progress() < 1) minigame::AddActor(&officer->object(), out, m->shou->cam.get());
  if (UIZhaoJingCha* page = m->Page())
    if (page->aim) minigame::AddActor(page->aim->GetComponent<engine::RectTransform>(), out);
  return out;
}

}  // namespace lockup
