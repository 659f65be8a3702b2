#pragma once
// The dodgeball screen's touch area: drags aim (throwing mode) or steer (running mode), a
// release throws, and the first press hides the hint.

#include "game/screens/ui_listener.h"

namespace lockup {

class ZaRenCtrl : public UIListener {
  LOCKUP_COMPONENT(ZaRenCtrl)

 public:
  void OnDrag(engine::Vec2 delta) override;
  void OnDragging(PointerEventData& eventData) override;
  void OnEndDragging(PointerEventData& eventData) override;
  void OnPressDown(PointerEventData& eventData) override;
  void OnPressUp(PointerEventData&) override {}
};

}  // namespace lockup
