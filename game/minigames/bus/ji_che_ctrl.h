#pragma once
// The bus-loading screen's touch area: holding runs the crowd to the bus, lifting closes the door.

#include "game/screens/ui_listener.h"

namespace lockup {

class JiCheCtrl : public UIListener {
  LOCKUP_COMPONENT(JiCheCtrl)

 public:
  void OnPressDown(PointerEventData& eventData) override;
  void OnPressUp(PointerEventData& eventData) override;
};

}  // namespace lockup
