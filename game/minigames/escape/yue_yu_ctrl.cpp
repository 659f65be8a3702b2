/*
 * Forwards touches: a press goes to the UIYueYu above this object, a click to the manager, each
 * only if found.
 */
#include "game/minigames/escape/yue_yu_ctrl.h"

#include "game/minigames/escape/ui_yue_yu.h"
#include "game/minigames/escape/yue_yu_manager.h"

namespace lockup {

void YueYuCtrl::OnPressDown(PointerEventData&) {
  if (UIYueYu* page = object().GetComponentInParent<UIYueYu>()) page->HideHint();
}

void YueYuCtrl::OnClick(PointerEventData&) {
  if (YueYuManager* m = YueYuManager::Instance()) m->Move();
}

}  // namespace lockup
