/*
 * Passes touches on to the duel: a press goes to the manager's FanJi, and a drag or a lift to its
 * defender, with nothing done when either is absent.
 */
#include "game/minigames/duel/duo_zi_dan_ctrl.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "game/minigames/duel/defender.h"
#include "game/minigames/duel/duo_zi_dan_manager.h"
#include "game/minigames/duel/ui_duo_zi_dan.h"

namespace lockup {

namespace {
Defender* TheDefender() {
  DuoZiDanManager* m = DuoZiDanManager::Instance();
  return m ? m->defender.get() : nullptr;
}
}  // namespace

void DuoZiDanCtrl::HideHint() {
  if (UIDuoZiDan* page = object().GetComponentInParent<UIDuoZiDan>()) page->HideHint();
}

void DuoZiDanCtrl::OnPressDown(PointerEventData&) {
  HideHint();
  if (DuoZiDanManager* m = DuoZiDanManager::Instance()) m->FanJi();
}

void DuoZiDanCtrl::OnDragging(PointerEventData& eventData) {
  HideHint();
  if (Defender* d = TheDefender()) d->OnDrag(eventData.delta);
}

void DuoZiDanCtrl::OnPressUp(PointerEventData&) {
  // This only resets the target; Defender::Update then eases the body upright.
  if (Defender* d = TheDefender()) d->Stop();
}

float DuoZiDanCtrl::GetX(const PointerEventData& eventData) const {
  const float width = float(engine().Get<engine::Screen>().width);
  const float f = width > 0 ? eventData.position.x / width : 0.5f;
  // At a width of 720, x = 180 gives 0, 360 gives 0.5 and 540 gives 1; positions further out stay
  // at 0 or 1.
  return std::clamp(f * 2, 0.5f, 1.5f) - 0.5f;
}

}  // namespace lockup
