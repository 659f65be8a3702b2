#pragma once
// The escape screen's touch area: a press hides the hint, a tap moves the prisoner on.

#include "game/screens/ui_listener.h"

namespace lockup {

class YueYuCtrl : public UIListener {
  LOCKUP_COMPONENT(YueYuCtrl)

 public:
  void OnPressDown(PointerEventData& eventData) override;
  void OnClick(PointerEventData& eventData) override;
};

}  // namespace lockup
