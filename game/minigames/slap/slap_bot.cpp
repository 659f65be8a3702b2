#include "game/minigames/slap/slap_bot.h"

#include <cmath>

#include "engine/core/input.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/testing.h"
#include "game/core/tools.h"
#include "game/minigames/slap/da_er_guang_ctrl.h"
#include "game/minigames/slap/da_er_guang_manager.h"
#include "game/minigames/slap/left_right_pointer.h"
#include "game/minigames/slap/ui_da_er_guang.h"

namespace lockup {

void SlapBot::Update(engine::Engine& engine) {
  engine::Input& input = engine.Get<engine::Input>();
  DaErGuangManager* m = DaErGuangManager::Instance();
  UIDaErGuang* page = m ? m->uiDaErGuang.get() : nullptr;
  DaErGuangCtrl* touch = page && page->isOpen() ? page->object().GetComponentInChildren<DaErGuangCtrl>() : nullptr;
  auto* rect = touch ? touch->object().GetComponent<engine::RectTransform>() : nullptr;
  if (!rect) return;
  auto at = engine::testing::ScreenCenterOf(engine, *rect);
  if (!at) return;
  if (pressed_) {
    input.Push({engine::PointerPhase::Up, 0, *at});
    pressed_ = false;
    return;
  }
  LeftRightPointer* needle = page->lrp.get();
  if (!m->isDa || !needle || !needle->isStart || std::fabs(needle->GetAngle()) > kAim) return;
  // The press lands at the start of the next frame, before the needle moves again.
  ++grades_[DaErGuangManager::Grade(m->times + 1, needle->GetAngle())];
  input.Push({engine::PointerPhase::Down, 0, *at});
  pressed_ = true;
}

std::string SlapBot::Summary() const {
  return Tools::Join(grades_[kPerfect], " perfect, ", grades_[kGood], " good, ", grades_[kUnluck], " unluck slaps");
}

}  // namespace lockup
