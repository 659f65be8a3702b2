/*
 * Drops out through a chain of early returns on each update, and queues a single tap only when the
 * game state, the guard's place, the timing and the geometry all allow the move. It keeps just the
 * last tapped spot, the time of that tap and a move count between updates.
 */
#include "game/minigames/escape/escape_bot.h"

#include "engine/core/engine.h"
#include "engine/ui/testing.h"
#include "game/base/tools.h"
#include "game/minigames/escape/ui_yue_yu.h"
#include "game/minigames/escape/yu_jing.h"
#include "game/minigames/escape/yue_yu_ctrl.h"
#include "game/minigames/escape/yue_yu_manager.h"
#include "game/minigames/escape/yue_yu_player.h"

namespace lockup {

void EscapeBot::Update(engine::Engine& engine) {
  YueYuManager* m = YueYuManager::Instance();
  UIYueYu* page = m ? m->uiYueYu.get() : nullptr;
  if (!page || !page->isOpen() || !m->IsGameStart) return;
  YueYuPlayer* prisoner = m->player.get();
  YuJing* guard = m->yuJing.get();
  if (!prisoner || !guard || prisoner->IsMoving) return;
  if (m->hideIndex > m->LastIndex() || m->yuJingIndex < m->hideIndex) return;
  const double now = engine.clock().time();
  if (tappedFor_ == m->hideIndex && now - tappedAt_ < kRetry) return;
  if (guard->IsTurnBack || !(guard->IsMoving || guard->IsEnd())) return;

  engine::SceneObject* spot = m->hidePoints[size_t(m->hideIndex)].get();
  if (!spot) return;
  const engine::Vec3 next = spot->transform().position();
  // A guard at the path's end skips both the timing and the distance test. Otherwise, with now 10
  // and a move of 1.5 s, arrival plus kSpare is 11.75, which must be below `seen`.
  if (!guard->IsEnd()) {
    const double seen = guard->NextTurnBackTime() + YuJing::kSeeAt;
    if (now + prisoner->MoveTime(next) + kSpare >= seen) return;
    engine::Transform* model = guard->entityTrans();
    if (!model) return;
    // The dot product is negative behind him, so both points must give -1.5 or less.
    for (const engine::Vec3& p : {next, prisoner->OutOfCover()})
      if (glm::dot(model->forward(), p - model->position()) > -kBehind) return;
  }

  YueYuCtrl* touch = page->object().GetComponentInChildren<YueYuCtrl>();
  auto at = touch ? engine::testing::TapPointOf(engine, touch->object().transform().Path()) : std::nullopt;
  if (!at) return;
  // Retries for the same spot count as one move.
  if (tappedFor_ != m->hideIndex) ++moves_;
  tappedFor_ = m->hideIndex;
  tappedAt_ = now;
  engine::testing::QueueTap(engine, *at);
}

std::string EscapeBot::Summary() const { return Tools::Join(moves_, " moves"); }

}  // namespace lockup
