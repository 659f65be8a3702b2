#pragma once
// The line-matching screen's touch area: a press puts the hint away and starts a line, a drag
// draws it, the release ends it.

#include "game/screens/ui_listener.h"

namespace lockup {

class LianXianCtrl : public UIListener {
  LOCKUP_COMPONENT(LianXianCtrl)

 public:
  void OnPressDown(PointerEventData& eventData) override;
  void OnDragging(PointerEventData& eventData) override;
  void OnPressUp(PointerEventData& eventData) override;
};

}  // namespace lockup
