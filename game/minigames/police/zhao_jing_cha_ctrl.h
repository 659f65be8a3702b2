#pragma once
// The police search's touch area: a press reaches out, dragging looks around (the drag scaled to
// reference pixels), releasing pulls back.

#include "game/screens/ui_listener.h"

namespace lockup {

class ZhaoJingChaCtrl : public UIListener {
  LOCKUP_COMPONENT(ZhaoJingChaCtrl)

 public:
  void OnPressDown(PointerEventData& eventData) override;
  void OnPressUp(PointerEventData& eventData) override;
  void OnDrag(engine::Vec2 delta) override;
  void OnClick(PointerEventData&) override {}

 protected:
  void OnAwake() override;
};

}  // namespace lockup
