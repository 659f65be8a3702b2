/*
 * Makes the game's tweens for scale, position, alpha, fill and labels. The transform and graphic
 * shortcuts write the start value to the target first and then pass only the end value on, so that
 * order matters. The two label tweens do not touch the label up front; they supply their start
 * through a getter and write text from the setter.
 */
#include "game/base/tween_extension.h"

#include <algorithm>
#include <memory>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/tweens.h"
#include "game/base/data_extension.h"

namespace lockup {

namespace TweenExtension {

using engine::Ease;
using engine::Tween;
using engine::Tweens;

namespace {
// Byte offsets where each UTF-8 character starts, plus the end.
std::vector<size_t> CharacterStarts(const std::string& text) {
  std::vector<size_t> starts;
  // UTF-8 continuation bytes have the form 10xxxxxx, so masking with 0xC0 leaves 0x80 for them and
  // they are skipped. "aé" is three bytes and gives the starts 0 and 1.
  for (size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
  // The end offset makes the list one longer than the number of characters, and lets a prefix
  // reach the whole text; an empty text gives just 0.
  starts.push_back(text.size());
  return starts;
}
}  // namespace

Tween DOScaleNew(engine::Transform& trans, float start, float end, float duration) {
  return DOScaleNew(trans, engine::Vec3(start), engine::Vec3(end), duration);
}

Tween DOScaleNew(engine::Transform& trans, const engine::Vec3& start, const engine::Vec3& end, float duration) {
  trans.SetLocalScale(start);
  return Tweens::Scale(trans, end, duration).Bind(trans.object());
}

Tween DOScaleBig(engine::Transform& trans, float duration) {
  // OutBack overshoots, so the scale passes 1 briefly before settling there.
  return DOScaleNew(trans, 0.5f, 1.0f, duration).SetEase(Ease::OutBack);
}

Tween DOLocalMoveXNew(engine::Transform& trans, float start, float end, float duration) {
  engine::Vec3 p = trans.localPosition();
  p.x = start;
  trans.SetLocalPosition(p);
  return Tweens::LocalMoveX(trans, end, duration);
}

Tween DOAnchorPosNew(engine::RectTransform& rect, engine::Vec2 start, engine::Vec2 end, float duration) {
  rect.SetAnchoredPosition(start);
  return engine::UiTweens::AnchorPos(rect, end, duration).Bind(rect.object());
}

Tween DOAnchorPosXNew(engine::RectTransform& rect, float start, float end, float duration) {
  // Here and in the setter y is read afresh, so a change made to y while the tween runs is kept.
  rect.SetAnchoredPosition({start, rect.anchoredPosition.y});
  return Tweens::To<float>(
      rect, [&rect] { return rect.anchoredPosition.x; },
      [&rect](float x) { rect.SetAnchoredPosition({x, rect.anchoredPosition.y}); }, end, duration);
}

Tween DoAlpha(engine::Graphic& graphic, float start, float end, float duration) {
  graphic.color.a = start;
  return engine::UiTweens::Fade(graphic, end, duration).Bind(graphic.object());
}

Tween DOFill(engine::Image& image, float start, float end, float duration) {
  image.fillAmount = std::clamp(start, 0.0f, 1.0f);
  return engine::UiTweens::FillAmount(image, end, duration).SetEase(Ease::Linear).Bind(image.object());
}

Tween DoNumber(engine::Text& label, int start, int end, float duration) {
  return Tweens::To<int>(
             label, [start] { return start; }, [&label](int v) { label.SetText(std::to_string(v)); }, end,
             duration)
      .SetEase(Ease::Linear)
      .Bind(label.object());
}

Tween DoText(engine::Text& label, std::string text, float duration) {
  struct Typed {
    std::string text;
    std::vector<size_t> starts;
  };
  // Computed before the text is moved into the shared block. Copies of the setter share that
  // block, which lives as long as one of them does.
  std::vector<size_t> starts = CharacterStarts(text);
  auto typed = std::make_shared<const Typed>(Typed{std::move(text), std::move(starts)});
  return Tweens::To<float>(
             label, [] { return 0.0f; },
             [&label, typed](float p) {
               const int length = int(typed->starts.size()) - 1;
               // For "abé" length is 3: p = 0.6 gives 1.8, rounded to 2, and starts[2] = 2 bytes
               // shows "ab"; p = 1 gives starts[3] = 4 bytes, the whole text. The clamp keeps the
               // index in range if p leaves 0 to 1.
               const int n = std::clamp(DataExtension::RoundToInt(p * float(length)), 0, length);
               label.SetText(typed->text.substr(0, typed->starts[size_t(n)]));
             },
             1.0f, duration)
      .SetEase(Ease::Linear)
      .Bind(label.object());
}

}  // namespace TweenExtension

namespace Tools {

void KillTweens(std::span<const engine::Tween> tweens) {
  for (engine::Tween t : tweens) t.Kill();
}

}  // namespace Tools

}  // namespace lockup
