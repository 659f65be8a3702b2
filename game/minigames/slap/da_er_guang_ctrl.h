#pragma once
// The slap screen's touch area: a press anywhere hides the hint and slaps.

#include "game/screens/ui_listener.h"

namespace lockup {

class DaErGuangCtrl : public UIListener {
  LOCKUP_COMPONENT(DaErGuangCtrl)

 public:
  void OnPressDown(PointerEventData& eventData) override;
  void OnClick(PointerEventData&) override {}
};

}  // namespace lockup
