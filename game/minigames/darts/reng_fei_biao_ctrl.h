#pragma once
// The darts screen's touch area: a press hides the hint, a quick tap throws the next dart.

#include "game/screens/ui_listener.h"

namespace lockup {

class RengFeiBiaoCtrl : public UIListener {
  LOCKUP_COMPONENT(RengFeiBiaoCtrl)

 public:
  void OnPressDown(PointerEventData& eventData) override;
  void OnClick(PointerEventData& eventData) override;
};

}  // namespace lockup
