/*
 * Passes presses and releases of the touch area to the bus manager when there is one; a press
 * first hides the page's hint.
 */
#include "game/minigames/bus/ji_che_ctrl.h"

#include "game/minigames/bus/ji_che_manager.h"
#include "game/minigames/bus/ui_ji_che.h"

namespace lockup {

void JiCheCtrl::OnPressDown(PointerEventData&) {
  if (UIJiChe* page = object().GetComponentInParent<UIJiChe>()) page->HideHint();
  if (JiCheManager* m = JiCheManager::Instance()) m->PressDown();
}

void JiCheCtrl::OnPressUp(PointerEventData&) {
  if (JiCheManager* m = JiCheManager::Instance()) m->PressUp();
}

}  // namespace lockup
