#pragma once
// The money throw's touch area: a press aims at the finger and leans out, dragging moves the
// reticle with the finger, releasing pulls back into cover.

#include "game/screens/ui_listener.h"

namespace lockup {

class ZhaoYuYouCtrl : public UIListener {
  LOCKUP_COMPONENT(ZhaoYuYouCtrl)

 public:
  void OnPressDown(PointerEventData& eventData) override;
  void OnDragging(PointerEventData& eventData) override;
  void OnPressUp(PointerEventData& eventData) override;
  void OnClick(PointerEventData&) override {}

 protected:
  void OnAwake() override;
};

}  // namespace lockup
