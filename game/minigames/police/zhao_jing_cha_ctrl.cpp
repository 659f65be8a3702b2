/*
 * Passes touches on to the police search's manager and drops them when there is none.
 * Phone::Init() runs on waking, ahead of the drags whose deltas Phone scales for Rotate.
 */
#include "game/minigames/police/zhao_jing_cha_ctrl.h"

#include "game/minigames/police/zhao_jing_cha_manager.h"
#include "game/services/phone.h"

namespace lockup {

void ZhaoJingChaCtrl::OnAwake() { Phone::Init(); }

void ZhaoJingChaCtrl::OnPressDown(PointerEventData&) {
  if (ZhaoJingChaManager* m = ZhaoJingChaManager::Instance()) m->Shen();
}

void ZhaoJingChaCtrl::OnPressUp(PointerEventData&) {
  if (ZhaoJingChaManager* m = ZhaoJingChaManager::Instance()) m->Suo();
}

void ZhaoJingChaCtrl::OnDrag(engine::Vec2 delta) {
  if (ZhaoJingChaManager* m = ZhaoJingChaManager::Instance()) m->Rotate(Phone::ScaleVector2(delta));
}

}  // namespace lockup
