/*
 * Passes touches on: a press goes to the page above this object, a click to the manager, which
 * decides whether a dart may go.
 */
#include "game/minigames/darts/reng_fei_biao_ctrl.h"

#include "game/minigames/darts/reng_fei_biao_manager.h"
#include "game/minigames/darts/ui_reng_fei_biao.h"

namespace lockup {

void RengFeiBiaoCtrl::OnPressDown(PointerEventData&) {
  if (UIRengFeiBiao* page = object().GetComponentInParent<UIRengFeiBiao>()) page->HideHint();
}

void RengFeiBiaoCtrl::OnClick(PointerEventData&) {
  if (RengFeiBiaoManager* m = RengFeiBiaoManager::Instance()) m->Shoot();
}

}  // namespace lockup
