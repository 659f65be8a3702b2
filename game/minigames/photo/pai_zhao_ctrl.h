#pragma once
// The photo screen's touch area: a swipe left or right turns the prisoner.

#include "game/screens/ui_listener.h"

namespace lockup {

class PaiZhaoCtrl : public UIListener {
  LOCKUP_COMPONENT(PaiZhaoCtrl)

 public:
  static constexpr float kMinSwipe = 64;

  void OnPressDown(PointerEventData& eventData) override;
  void OnSwipeLeft() override;
  void OnSwipeRight() override;

 protected:
  void Start() override { minSwipe = kMinSwipe; }
};

}  // namespace lockup
