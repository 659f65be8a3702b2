/*
 * Plays the money throw by pushing pointer events: the finger is down while an unfinished inmate
 * is active and Safe finds no threat, and up otherwise. Presses and releases go through reaction_
 * with a timing error, while aiming is worked out every frame. The finger's position is kept up to
 * date even when lifted, so a press lands on the current aim.
 */
#include "game/minigames/money/money_bot.h"

#include "engine/core/input.h"
#include "engine/render/camera.h"
#include "game/base/tools.h"
#include "game/minigames/money/jing_cha_controller.h"
#include "game/minigames/money/player_ctrl.h"
#include "game/minigames/money/ui_zhao_yu_you.h"
#include "game/minigames/money/yu_you_ctrl.h"
#include "game/minigames/money/zhao_yu_you_manager.h"

namespace lockup {

bool MoneyBot::Safe(const ZhaoYuYouManager& m) {
  // There is no early return on danger, because the last angle of each officer has to be refreshed
  // every frame.
  bool safe = true;
  for (auto& ref : m.jingChas) {
    const JingChaController* j = ref.get();
    if (!j) continue;
    if (j->hint && j->hint->activeInHierarchy()) safe = false;
    if (!j->viewArea || !j->viewArea->activeInHierarchy()) {
      // Forgotten while the cone is hidden; compared with an old angle, a newly opened cone could
      // pass for one sweeping nearer.
      lastAngle_.erase(j);
      continue;
    }
    // Where the drawn cone points, against where the player stands.
    const float angle = j->SightAngle();
    auto last = lastAngle_.find(j);
    const bool sweepsNearer = last != lastAngle_.end() && angle < last->second - 1e-3f;
    lastAngle_[j] = angle;
    if (angle < j->angleYRedRange + kSightMargin || (sweepsNearer && angle < kSweepWatch)) safe = false;
  }
  return safe;
}

void MoneyBot::Update(engine::Engine& engine) {
  reaction_.Update(engine);
  ZhaoYuYouManager* m = ZhaoYuYouManager::Instance();
  UIZhaoYuYou* page = m ? m->uiZhaoYuYou.get() : nullptr;
  engine::Input& input = engine.Get<engine::Input>();
  auto press = [this, &input] {
    if (pressing_) return;
    input.Push({engine::PointerPhase::Down, 0, finger_});
    pressing_ = true;
    ++leans_;
  };
  auto release = [this, &input] {
    if (!pressing_) return;
    input.Push({engine::PointerPhase::Up, 0, finger_});
    pressing_ = false;
  };
  if (!page || !page->isOpen() || m->IsEnd || !m->player || !m->player->mCam) {
    // A delayed press must not fire once play has stopped, so it is cancelled and the finger
    // lifted at once.
    reaction_.Cancel();
    wantPress_ = false;
    return release();
  }

  YuYouCtrl* target = nullptr;
  for (auto& y : m->yuYous)
    if (y && !y->isFinish && y->object().activeInHierarchy()) {
      target = y.get();
      break;
    }
  const bool want = target && Safe(*m);
  // Acting on changes alone keeps a steady wish from being scheduled again every frame.
  if (want != wantPress_) {
    wantPress_ = want;
    if (!want && pressing_) ++pullBacks_;
    reaction_.Later(engine, [want, press, release] { want ? press() : release(); }, reaction_.TimingError(engine));
  }
  if (!target) return;

  // An estimate until the reticle has been seen: on a screen 1920 high the constant is scaled by
  // 1.5. The measurement below must come before finger_ changes.
  if (!measured_) offset_ = {0, UIZhaoYuYou::kAimAboveFinger * float(engine.Get<engine::Screen>().height) / 1280.0f};
  if (pressing_ && page->aim && page->aim->activeInHierarchy()) {
    // The reticle stands where the last press or move put it.
    offset_ = engine::Vec2(page->AimScreenPos()) - finger_;
    measured_ = true;
  }
  // A person's aim at this inmate: off his middle by a share of his half width and height, set
  // again for each inmate and every little while (a reticle beside him is corrected).
  if (target != aimedAt_ || engine.clock().time() >= reaimAt_) {
    aimedAt_ = target;
    aimError_ = reaction_.AimError(engine);
    reaimAt_ = engine.clock().time() + kReaim;
  }
  const engine::Vec3 aimed = target->Center() + engine::Vec3(aimError_.x * kHalfWidth, aimError_.y * kHalfHeight, 0);
  // The reticle, not the finger, has to cover the inmate: for a point at (400, 700) and an offset
  // of (0, 100) the finger goes to (400, 600).
  const engine::Vec2 next = engine::Vec2(m->player->mCam->WorldToScreenPoint(aimed)) - offset_;
  if (next != finger_) {
    finger_ = next;
    if (pressing_) input.Push({engine::PointerPhase::Move, 0, finger_});
  }
}

std::string MoneyBot::Summary() const { return Tools::Join(leans_, " leans, ", pullBacks_, " pulled back"); }

}  // namespace lockup
