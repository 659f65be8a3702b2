#include "game/minigames/darts/actors.h"

#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/minigames/darts/fei_biao.h"
#include "game/minigames/darts/fei_biao_pan.h"
#include "game/minigames/darts/reng_fei_biao_manager.h"
#include "game/minigames/darts/ui_reng_fei_biao.h"
#include "game/screens/ui_manager.h"

namespace lockup {

namespace {

// A part drawn on the canvas (the aim marker, a number of the board): its rectangle in screen pixels.
void AddOnCanvas(const engine::RectTransform* part, std::vector<ActorOnScreen>& out) {
  if (!part || !part->object().activeInHierarchy()) return;
  const auto* canvas = part->object().GetComponentInParent<engine::Canvas>();
  if (!canvas) return;
  const engine::Camera* camera = canvas->rootCanvas()->camera();
  engine::Vec2 lo(1e30f), hi(-1e30f);
  for (const engine::Vec3& corner : part->GetWorldCorners()) {
    const engine::Vec2 p = engine::RectTransformUtility::WorldToScreenPoint(camera, corner);
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  out.push_back({part->object().name(), lo.x, lo.y, hi.x - lo.x, hi.y - lo.y});
}

}  // namespace

std::vector<ActorOnScreen> DartsActors(engine::Engine&) {
  std::vector<ActorOnScreen> out;
  RengFeiBiaoManager* m = RengFeiBiaoManager::Instance();
  if (!m) return out;
  const engine::Camera* cam = m->cam.get();
  // The board as the player reads it: its scoring face and the numbers round it. The wooden
  // backing behind may run under the hint ribbon; nothing is read there.
  if (m->feiBiaoPan)
    if (engine::Transform* face = m->feiBiaoPan->transform().Find("FaceHolder")) minigame::AddActor(&face->object(), out, cam);
  UIManager* ui = UIManager::Instance();
  auto* page = ui ? dynamic_cast<UIRengFeiBiao*>(ui->uiRengFeiBiao.get()) : nullptr;
  if (page && page->isOpen()) {
    for (const auto& number : page->numbers)
      if (number) AddOnCanvas(number->object().GetComponent<engine::RectTransform>(), out);
    AddOnCanvas(page->aim.get(), out);
  }
  // The darts the manager holds: the spares in their box and those stuck in the board stand
  // still; only one on its way is watched.
  for (engine::Transform* child : m->transform().children())
    if (auto* dart = child->object().GetComponent<FeiBiao>(); dart && dart->isFlying)
      minigame::AddActor(&dart->object(), out, cam);
  return out;
}

}  // namespace lockup
