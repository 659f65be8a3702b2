/*
 * Hides a change of screens behind two sliding doors and sizes the strip behind the banner. Start
 * works out the closed and open positions from the scaled screen width. ShowFadeUI slides the
 * doors shut, runs onBetween, waits and opens them again, then Finish calls onFinish and the
 * listeners in fadeOnFinish. Start must have run first, as the slides use its positions.
 */
#include "game/screens/ui_common.h"

#include <cmath>

#include "engine/content/registry.h"
#include "engine/core/input.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"
#include "game/flow/global.h"
#include "game/services/audio_manager.h"
#include "game/services/phone.h"

namespace lockup {

void UICommon::Start() {
  InitBannerBg();
  Invoke([this] { InitBannerBg(); }, 1);  // the safe area may change after start
  if (fadeItem) fadeItem->SetActive(false);
  Phone::Init();
  if (leftDoor && rightDoor) {
    if (Phone::ScaledWidth > 760) {
      // Keeps the doors' share of the 720-unit reference width: at 1600 units a door is 1600 * 385
      // / 720 = 855.6 wide, so that the two still cover the screen when they meet.
      leftDoor->sizeDelta.x = Phone::ScaledWidth * 385 / 720;
      rightDoor->sizeDelta = leftDoor->sizeDelta;
    }
    closePosY = leftDoor->sizeDelta.x * 0.5f;
    openPosY = Phone::ScaledWidth * 0.5f + closePosY;
  }
}

void UICommon::InitBannerBg() {
  if (!bannerBg) return;
  const engine::Screen& screen = engine().Get<engine::Screen>();
  const float bottomInset = 0;  // desktops have no safe-area inset
  float units = (screen.dpi / 160 * 55 + bottomInset) * Phone::ScaledHeight / float(std::max(screen.height, 1));
  bannerBg->sizeDelta.y = 2 * std::floor(units);
}

int UICommon::AddFadeOnFinish(Callback cb) {
  int id = nextFadeId_++;
  fadeOnFinish.emplace_back(id, std::move(cb));
  return id;
}

void UICommon::RemoveFadeOnFinish(int id) {
  std::erase_if(fadeOnFinish, [id](auto& e) { return e.first == id; });
}

void UICommon::MoveDoor(engine::RectTransform& door, float to, const engine::Curve& curve, Callback done) {
  // The tween may outlast the door, so it goes through a Ref and does nothing once the door is
  // gone.
  engine::Ref<engine::RectTransform> ref(&door);
  engine::Tweens::To<float>(
      door, [ref] { return ref ? ref->anchoredPosition.x : 0.0f; },
      [ref](float x) {
        if (ref) ref->anchoredPosition.x = x;
      },
      to, time)
      .SetEase(curve)
      .OnComplete(std::move(done));
}

void UICommon::ShowFadeUI(Callback onBetween, Callback onFinish) {
  AudioManager::PlayAudio("closedoor");
  engine::RectTransform* left = leftDoor.get();
  engine::RectTransform* right = rightDoor.get();
  if (!left || !right) {
    // Without doors the change still happens, in full view.
    if (onBetween) onBetween();
    Finish(onFinish);
    return;
  }
  right->anchoredPosition.x = openPosY;
  left->anchoredPosition.x = -openPosY;
  if (fadeItem) fadeItem->SetActive(true);
  MoveDoor(*right, closePosY, openCurve, [this] {
    Invoke(
        [this] {
          if (rightDoor) MoveDoor(*rightDoor, openPosY, closeCurve, nullptr);
        },
        delay);
  });
  // The left door alone carries onBetween and onFinish, so each runs once; the right door only
  // keeps step with it through the same duration and delay.
  MoveDoor(*left, -closePosY, openCurve, [this, onBetween, onFinish] {
    if (onBetween) onBetween();
    if (Global* g = Global::Instance()) g->ShowADPage();
    Invoke(
        [this, onFinish] {
          if (!leftDoor) return;
          MoveDoor(*leftDoor, -openPosY, closeCurve, [this, onFinish] { Finish(onFinish); });
        },
        delay);
  });
}

void UICommon::Finish(const Callback& onFinish) {
  if (onFinish) onFinish();
  if (fadeItem) fadeItem->SetActive(false);
  // The copy also means that a listener added during the loop waits for the next fade, and one
  // removed by an earlier listener still runs this time.
  auto callbacks = fadeOnFinish;  // a callback may remove itself
  for (auto& [id, cb] : callbacks) cb();
}

void UICommon::Register(engine::TypeRegistry& registry) {
  registry.Register<UICommon>()
      .Field("bannerBg", &UICommon::bannerBg)
      .Field("fadeItem", &UICommon::fadeItem)
      .Field("leftDoor", &UICommon::leftDoor)
      .Field("rightDoor", &UICommon::rightDoor)
      .Field("time", &UICommon::time)
      .Field("openCurve", &UICommon::openCurve)
      .Field("closeCurve", &UICommon::closeCurve)
      .Field("delay", &UICommon::delay);
}

}  // namespace lockup
