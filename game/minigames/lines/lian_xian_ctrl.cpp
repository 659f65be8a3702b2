/*
 * Forwards touches to the LianXianManager, where CheckStart, Move and CheckEnd handle press, drag
 * and release; without a manager they are dropped.
 */
#include "game/minigames/lines/lian_xian_ctrl.h"

#include "game/minigames/lines/lian_xian_manager.h"
#include "game/minigames/lines/ui_lian_xian.h"

namespace lockup {

void LianXianCtrl::OnPressDown(PointerEventData& eventData) {
  // Independent of the manager, so the hint goes away even if no line starts.
  if (UILianXian* page = object().GetComponentInParent<UILianXian>()) page->HideHint();
  if (LianXianManager* m = LianXianManager::Instance()) m->CheckStart(eventData);
}

void LianXianCtrl::OnDragging(PointerEventData& eventData) {
  if (LianXianManager* m = LianXianManager::Instance()) m->Move(eventData);
}

void LianXianCtrl::OnPressUp(PointerEventData& eventData) {
  if (LianXianManager* m = LianXianManager::Instance()) m->CheckEnd(eventData);
}

}  // namespace lockup
