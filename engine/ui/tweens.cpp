/*
 * Each function pairs a getter and a setter for one property and hands them to Tweens::To with the
 * component as owner. The lambdas hold the component by reference, so they must not run after it
 * is gone.
 */
#include "engine/ui/tweens.h"

#include <algorithm>

#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace engine {

Tween UiTweens::Color(Graphic& g, const engine::Color& to, float duration) {
  return Tweens::To<engine::Color>(
      g, [&g] { return g.color; }, [&g](engine::Color c) { g.color = c; }, to, duration);
}

// Writes alpha alone and leaves red, green and blue to others. A Color tween on the same graphic
// writes alpha too, so the two would compete.
Tween UiTweens::Fade(Graphic& g, float alpha, float duration) {
  return Tweens::To<float>(
      g, [&g] { return g.color.a; }, [&g](float a) { g.color.a = a; }, alpha, duration);
}

Tween UiTweens::Fade(CanvasGroup& group, float alpha, float duration) {
  return Tweens::To<float>(
      group, [&group] { return group.alpha; }, [&group](float a) { group.alpha = std::clamp(a, 0.0f, 1.0f); }, alpha,
      duration);
}

// The clamp absorbs easing that overshoots: a step of 1.05 is stored as 1.
Tween UiTweens::FillAmount(Image& image, float to, float duration) {
  return Tweens::To<float>(
      image, [&image] { return image.fillAmount; },
      [&image](float f) { image.fillAmount = std::clamp(f, 0.0f, 1.0f); }, to, duration);
}

Tween UiTweens::AnchorPos(RectTransform& rect, Vec2 to, float duration) {
  return Tweens::To<Vec2>(
      rect, [&rect] { return rect.anchoredPosition; }, [&rect](Vec2 p) { rect.SetAnchoredPosition(p); }, to, duration);
}

Tween UiTweens::SizeDelta(RectTransform& rect, Vec2 to, float duration) {
  return Tweens::To<Vec2>(
      rect, [&rect] { return rect.sizeDelta; }, [&rect](Vec2 s) { rect.SetSizeDelta(s); }, to, duration);
}

}  // namespace engine
