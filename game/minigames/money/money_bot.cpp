/*
 * Plays by pushing pointer events from a small press, move and release cycle. Each update releases
 * the finger if play is not possible or an officer is a threat; otherwise it presses or moves so
 * that the reticle lands on the first unfinished active inmate.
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
  for (auto& ref : m.jingChas) {
    const JingChaController* j = ref.get();
    if (!j) continue;
    if (j->isShowHint) return false;
    if (j->currState != State::observe) continue;
    // A cone still turning or opening counts as a threat whatever its angle, since its final
    // direction is not yet reached.
    if (j->isViewAreaShowUp || j->isViewAreaTurn || j->SightAngle() < j->angleYRedRange + kSightMargin) return false;
  }
  return true;
}

void MoneyBot::Update(engine::Engine& engine) {
  ZhaoYuYouManager* m = ZhaoYuYouManager::Instance();
  UIZhaoYuYou* page = m ? m->uiZhaoYuYou.get() : nullptr;
  engine::Input& input = engine.Get<engine::Input>();
  auto release = [&] {
    // Guards against sending an Up without a matching Down.
    if (!pressing_) return;
    input.Push({engine::PointerPhase::Up, 0, finger_});
    pressing_ = false;
  };
  if (!page || !page->isOpen() || m->IsEnd || !m->player || !m->player->mCam) return release();

  YuYouCtrl* target = nullptr;
  for (auto& y : m->yuYous)
    if (y && !y->isFinish && y->object().activeInHierarchy()) {
      target = y.get();
      break;
    }
  if (!target) return release();
  if (!Safe(*m)) {
    // Counts only retreats from officers, not releases at the end of play or for want of a target.
    if (pressing_) ++pullBacks_;
    return release();
  }

  // Until a press has shown the real offset it is estimated from the screen height: at 2560 pixels
  // it is twice kAimAboveFinger.
  if (!measured_) offset_ = {0, UIZhaoYuYou::kAimAboveFinger * float(engine.Get<engine::Screen>().height) / 1280.0f};
  const engine::Vec2 want = engine::Vec2(m->player->mCam->WorldToScreenPoint(target->Center())) - offset_;
  if (!pressing_) {
    finger_ = want;
    input.Push({engine::PointerPhase::Down, 0, finger_});
    pressing_ = true;
    ++leans_;
    return;
  }
  // The reticle stands where the last press or move put it.
  offset_ = engine::Vec2(page->AimScreenPos()) - finger_;
  measured_ = true;
  // Computed again with the offset just measured, which corrects the estimate used for the press.
  const engine::Vec2 next = engine::Vec2(m->player->mCam->WorldToScreenPoint(target->Center())) - offset_;
  if (next != finger_) {
    finger_ = next;
    input.Push({engine::PointerPhase::Move, 0, finger_});
  }
}

std::string MoneyBot::Summary() const { return Tools::Join(leans_, " leans, ", pullBacks_, " pulled back"); }

}  // namespace lockup
