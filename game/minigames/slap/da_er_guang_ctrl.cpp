/*
 * Passes a press to the page above it and to the manager, which ignores presses out of turn.
 */
#include "game/minigames/slap/da_er_guang_ctrl.h"

#include "game/minigames/slap/da_er_guang_manager.h"
#include "game/minigames/slap/ui_da_er_guang.h"

namespace lockup {

void DaErGuangCtrl::OnPressDown(PointerEventData&) {
  if (UIDaErGuang* page = object().GetComponentInParent<UIDaErGuang>()) page->HideHint();
  if (DaErGuangManager* m = DaErGuangManager::Instance()) m->Da();
}

}  // namespace lockup
