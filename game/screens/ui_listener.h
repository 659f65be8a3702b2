#pragma once
// The base of the mini-games' input controllers: raw pointer events on its screen area become
// press, click (a press shorter than 0.2 s of real time), drag and swipe hooks.

#include "engine/core/math.h"
#include "engine/ui/event_system.h"
#include "game/base/base_behaviour.h"

namespace lockup {

using PointerEventData = engine::PointerEventData;

class UIListener : public BaseBehaviour,
                   public engine::PointerDownHandler,
                   public engine::PointerUpHandler,
                   public engine::PointerClickHandler,
                   public engine::BeginDragHandler,
                   public engine::DragHandler,
                   public engine::EndDragHandler {
  LOCKUP_COMPONENT(UIListener)

 public:
  static constexpr double kClickTime = 0.2;

  double downTime = 0;
  engine::Vec2 total{0, 0};
  float minSwipe = 128;

  virtual void OnBeginDragging(PointerEventData&) {}
  virtual void OnDragging(PointerEventData&) {}
  virtual void OnDrag(engine::Vec2 /*delta*/) {}
  virtual void OnEndDragging(PointerEventData&) {}
  virtual void OnSwipeLeft() {}
  virtual void OnSwipeRight() {}
  virtual void OnPressDown(PointerEventData&) {}
  virtual void OnPressUp(PointerEventData&) {}
  virtual void OnClick(PointerEventData&) {}

  // The engine's pointer events.
  void OnPointerDown(PointerEventData& e) final;
  void OnPointerUp(PointerEventData& e) final;
  // Clicks from the event system come straight here.
  void OnPointerClick(PointerEventData&) override {}
  void OnBeginDrag(PointerEventData& e) final;
  void OnDrag(PointerEventData& e) final;
  void OnEndDrag(PointerEventData& e) final;

 protected:
  void Awake() override;
};

}  // namespace lockup
