/*
 * Passes drag and release events to the match manager, which decides from its mode whether they
 * aim, steer or throw, and drops them when there is no manager; a press goes to the enclosing page
 * instead.
 */
#include "game/minigames/dodgeball/za_ren_ctrl.h"

#include "game/minigames/dodgeball/ui_za_lan_qiu.h"
#include "game/minigames/dodgeball/za_ren_manager.h"

namespace lockup {

void ZaRenCtrl::OnDrag(engine::Vec2 delta) {
  if (ZaRenManager* m = ZaRenManager::Instance()) m->OnDrag(delta);
}

void ZaRenCtrl::OnDragging(PointerEventData& eventData) {
  if (ZaRenManager* m = ZaRenManager::Instance()) m->OnDragging(eventData);
}

void ZaRenCtrl::OnEndDragging(PointerEventData& eventData) {
  if (ZaRenManager* m = ZaRenManager::Instance()) m->OnEndDrag(eventData);
}

void ZaRenCtrl::OnPressDown(PointerEventData&) {
  if (UIZaLanQiu* page = object().GetComponentInParent<UIZaLanQiu>()) page->HideHint();
}

}  // namespace lockup
