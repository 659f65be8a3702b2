/*
 * Hands touches to the manager, looked up at each event; without one they do nothing.
 */
#include "game/minigames/money/zhao_yu_you_ctrl.h"

#include "game/minigames/money/zhao_yu_you_manager.h"
#include "game/services/phone.h"

namespace lockup {

void ZhaoYuYouCtrl::OnAwake() {
  Phone::Init();
}

void ZhaoYuYouCtrl::OnPressDown(PointerEventData& e) {
  if (ZhaoYuYouManager* m = ZhaoYuYouManager::Instance()) {
    m->MoveAim(e.position);
    // While play is on, this clears isAimNotMove in the same event, before Update could pull the
    // reticle back.
    m->Shen();
  }
}

void ZhaoYuYouCtrl::OnDragging(PointerEventData& e) {
  if (ZhaoYuYouManager* m = ZhaoYuYouManager::Instance()) m->MoveAim(e.position);
}

void ZhaoYuYouCtrl::OnPressUp(PointerEventData&) {
  if (ZhaoYuYouManager* m = ZhaoYuYouManager::Instance()) m->Suo();
}

}  // namespace lockup
