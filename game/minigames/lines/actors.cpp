#include "game/minigames/lines/actors.h"

#include "engine/ui/rect_transform.h"
#include "game/minigames/lines/lian_xian_line.h"
#include "game/minigames/lines/lian_xian_manager.h"

namespace lockup {

std::vector<ActorOnScreen> LinesActors(engine::Engine&) {
  std::vector<ActorOnScreen> out;
  LianXianManager* m = LianXianManager::Instance();
  if (!m) return out;
  for (const auto* side : {&m->left, &m->right})
    for (const auto& picture : *side)
      if (picture) minigame::AddActor(picture->GetComponent<engine::RectTransform>(), out, m->cam.get());
  const size_t drawing = size_t(m->lineIndex);
  if (m->startIndex >= 0 && drawing < m->line.size() && m->line[drawing])
    minigame::AddActor(&m->line[drawing]->object(), out, m->cam.get());
  return out;
}

}  // namespace lockup
