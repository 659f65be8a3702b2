/*
 * Passes touches on the photo screen to the game: a press hides the page's hint, and a swipe asks
 * PaiZhaoManager for a turn, which it may refuse.
 */
#include "game/minigames/photo/pai_zhao_ctrl.h"

#include "game/minigames/photo/pai_zhao_manager.h"
#include "game/minigames/photo/ui_pai_zhao.h"

namespace lockup {

void PaiZhaoCtrl::OnPressDown(PointerEventData&) {
  if (UIPaiZhao* page = object().GetComponentInParent<UIPaiZhao>()) page->HideHint();
}

void PaiZhaoCtrl::OnSwipeLeft() {
  if (PaiZhaoManager* m = PaiZhaoManager::Instance()) m->TurnLeft();
}

void PaiZhaoCtrl::OnSwipeRight() {
  if (PaiZhaoManager* m = PaiZhaoManager::Instance()) m->TurnRight();
}

}  // namespace lockup
