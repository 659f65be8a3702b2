/*
 * Checks each frame whether the player may slap and the needle is near the centre, then queues a
 * tap on the touch area and counts the grade it expects.
 */
#include "game/minigames/slap/slap_bot.h"

#include <cmath>

#include "engine/ui/testing.h"
#include "game/base/tools.h"
#include "game/minigames/slap/da_er_guang_ctrl.h"
#include "game/minigames/slap/da_er_guang_manager.h"
#include "game/minigames/slap/left_right_pointer.h"
#include "game/minigames/slap/ui_da_er_guang.h"

namespace lockup {

void SlapBot::Update(engine::Engine& engine) {
  DaErGuangManager* m = DaErGuangManager::Instance();
  UIDaErGuang* page = m ? m->uiDaErGuang.get() : nullptr;
  if (!page || !page->isOpen() || !m->isDa) return;
  LeftRightPointer* needle = page->lrp.get();
  // A needle at rest may still show a small angle, so isStart is tested as well.
  if (!needle || !needle->isStart || std::fabs(needle->GetAngle()) > kAim) return;
  DaErGuangCtrl* touch = page->object().GetComponentInChildren<DaErGuangCtrl>();
  auto at = touch ? engine::testing::TapPointOf(engine, touch->transform().Path()) : std::nullopt;
  if (!at) return;
  // The tap lands at the start of the next frame, before the needle moves again.
  ++grades_[DaErGuangManager::Grade(m->times + 1, needle->GetAngle())];
  engine::testing::QueueTap(engine, *at);
}

// The counts are indexed by SlapGrade and hold predictions made when tapping, not results read
// back from the fight.
std::string SlapBot::Summary() const {
  return Tools::Join(grades_[kPerfect], " perfect, ", grades_[kGood], " good, ", grades_[kUnluck], " unluck slaps");
}

}  // namespace lockup
