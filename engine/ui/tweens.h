#pragma once
// Typed tweens for the interface, on the tween module: colour and alpha of graphics, alpha of
// canvas groups, fill of images, and rectangle position and size. Each tween is owned by the
// component it moves (Tweens::Kill(&component) stops it; it dies with the component), and
// chains like any other:
//   UiTweens::Fade(image, 0, 0.3f).SetEase(Ease::InQuad).OnComplete([] { … });

#include "engine/core/math.h"
#include "engine/tween/tween.h"

namespace engine {

class CanvasGroup;
class Graphic;
class Image;
class RectTransform;

class UiTweens {
 public:
  UiTweens() = delete;
  static Tween Color(Graphic& graphic, const engine::Color& to, float duration);
  // The graphic's colour alpha.
  static Tween Fade(Graphic& graphic, float alpha, float duration);
  static Tween Fade(CanvasGroup& group, float alpha, float duration);
  static Tween FillAmount(Image& image, float to, float duration);
  // Laid out at once on every step (the transform follows).
  static Tween AnchorPos(RectTransform& rect, Vec2 to, float duration);
  static Tween SizeDelta(RectTransform& rect, Vec2 to, float duration);
};

}  // namespace engine
