#include "game/minigames/escape/escape_bot.h"

#include "engine/core/engine.h"
#include "engine/render/field_of_vision.h"
#include "engine/ui/pointer_queue.h"
#include "game/base/tools.h"
#include "game/minigames/escape/ui_yue_yu.h"
#include "game/minigames/escape/yu_jing.h"
#include "game/minigames/escape/yue_yu_ctrl.h"
#include "game/minigames/escape/yue_yu_manager.h"
#include "game/minigames/escape/yue_yu_player.h"
#include "game/minigames/escape/yue_yu_view_cone.h"

namespace lockup {

namespace {
// The floor marker of the next spot, as drawn; null once none shows.
engine::SceneObject* Marker(const YueYuManager& m) {
  for (engine::SceneObject* o : {m.endArea.get(), m.lightArea.get()})
    if (o && o->activeInHierarchy()) return o;
  return nullptr;
}
// The guard's cone shows its calm colour.
bool ConeCalm(const YuJing& guard) {
  const YueYuViewCone* cone = guard.viewArea ? guard.viewArea->GetComponent<YueYuViewCone>() : nullptr;
  const engine::FieldOfVisionRenderer* fan = cone ? cone->fan() : nullptr;
  return !fan || fan->tint() == cone->color;
}
}  // namespace

void EscapeBot::Update(engine::Engine& engine) {
  reaction_.Update(engine);
  YueYuManager* m = YueYuManager::Instance();
  UIYueYu* page = m ? m->uiYueYu.get() : nullptr;
  if (!page || !page->isOpen() || !m->IsGameStart || reaction_.Waiting()) return;
  YueYuPlayer* prisoner = m->player.get();
  YuJing* guard = m->yuJing.get();
  engine::SceneObject* marker = Marker(*m);
  if (!prisoner || !guard || !marker || prisoner->IsMoving) return;
  // The warning or a red cone: hold still.
  if ((guard->hint && guard->hint->activeInHierarchy()) || !ConeCalm(*guard)) return;
  engine::Transform* model = guard->entityTrans();
  if (!model) return;
  const engine::Vec3 next = marker->transform().position();
  for (const engine::Vec3& p : {next, prisoner->OutOfCover()})
    if (glm::dot(model->forward(), p - model->position()) > -kBehind) return;

  YueYuCtrl* touch = page->object().GetComponentInChildren<YueYuCtrl>();
  auto at = touch ? engine::TapPointOf(engine, touch->object().transform().Path()) : std::nullopt;
  if (!at) return;
  // Once decided, the tap lands a reaction later whatever shows by then, as a person's would.
  reaction_.Later(engine, [&engine, at = *at, this] {
    ++taps_;
    engine::QueueTap(engine, at);
  }, reaction_.TimingError(engine));
}

std::string EscapeBot::Summary() const { return Tools::Join(taps_, " taps"); }

}  // namespace lockup
