/*
 * Turns raw pointer events into press, click, drag and swipe hooks for subclasses, keeping the
 * press time and the summed drag between events.
 */
#include "game/screens/ui_listener.h"

#include "engine/core/input.h"

namespace lockup {

void UIListener::Awake() {
  // One finger only, for the whole game.
  engine().Get<engine::Input>().multiTouch = false;
  BaseBehaviour::Awake();
}

void UIListener::OnPointerDown(PointerEventData& e) {
  downTime = engine().clock().realTime();
  OnPressDown(e);
}

// Only time decides a click, not distance: a release after 0.15 s clicks, one after 0.25 s does
// not.
void UIListener::OnPointerUp(PointerEventData& e) {
  OnPressUp(e);
  if (engine().clock().realTime() - downTime < kClickTime) OnClick(e);
}

void UIListener::OnBeginDrag(PointerEventData& e) {
  total = {0, 0};
  OnBeginDragging(e);
}

void UIListener::OnDrag(PointerEventData& e) {
  total += e.delta;
  OnDrag(e.delta);
  OnDragging(e);
}

void UIListener::OnEndDrag(PointerEventData& e) {
  OnEndDragging(e);
  if (total.x > minSwipe) OnSwipeRight();
  else if (total.x < -minSwipe) OnSwipeLeft();
}

}  // namespace lockup
