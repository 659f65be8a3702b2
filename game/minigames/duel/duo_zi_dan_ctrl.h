#pragma once
// The duel screen's touch area: a press throws back when allowed, a drag leans the defender,
// lifting the finger straightens it again.

#include "game/screens/ui_listener.h"

namespace lockup {

class DuoZiDanCtrl : public UIListener {
  LOCKUP_COMPONENT(DuoZiDanCtrl)

 public:
  void OnPressDown(PointerEventData& eventData) override;
  void OnDragging(PointerEventData& eventData) override;
  void OnPressUp(PointerEventData& eventData) override;
  void OnClick(PointerEventData&) override {}
  // The pointer's x over the middle half of the screen, 0..1.
  float GetX(const PointerEventData& eventData) const;

 private:
  void HideHint();
};

}  // namespace lockup
