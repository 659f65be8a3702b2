/*
 * Collects the pictures of both columns and the line being drawn from the current LianXianManager,
 * using its camera, and returns an empty list when there is no manager.
 */
#include "game/minigames/lines/actors.h"

#include "engine/core/bounds.h"
#include "engine/render/line_renderer.h"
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
  // A negative lineIndex turns into a huge value here, so the size check below rejects it along
  // with an index past the last line.
  const size_t drawing = size_t(m->lineIndex);
  engine::Bounds drawn;
  if (m->startIndex >= 0 && drawing < m->line.size() && m->line[drawing])
    if (const auto* r = m->line[drawing]->object().GetComponent<engine::LineRenderer>();
        r && r->enabled() && r->GetWorldBounds(drawn))
      minigame::AddActor(m->line[drawing]->object().name(), drawn, out, m->cam.get());
  return out;
}

}  // namespace lockup
