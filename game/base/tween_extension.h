#pragma once
// Tween shortcuts with the game's usual settings. Each sets its start state at once, makes one
// tween and returns it for easing, delay, loops or callbacks. Tied tweens are bound to the
// target's object: Tweens::Kill(&object) stops them and they die, uncompleted, with it. The
// others are only guarded by the engine (a tween never writes to a destroyed target).

#include <span>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/tween/tween.h"

namespace engine {
class Graphic;
class Image;
class RectTransform;
class Text;
class Transform;
}  // namespace engine

namespace lockup {

namespace TweenExtension {

// Local scale from start to end on all axes. Tied.
engine::Tween DOScaleNew(engine::Transform& trans, float start, float end, float duration);
engine::Tween DOScaleNew(engine::Transform& trans, const engine::Vec3& start, const engine::Vec3& end,
                         float duration);
// Pops in: local scale 0.5 at once, then to 1 with OutBack. Tied.
engine::Tween DOScaleBig(engine::Transform& trans, float duration);
// Local x from start to end.
engine::Tween DOLocalMoveXNew(engine::Transform& trans, float start, float end, float duration);
// Anchored position from start to end. Tied.
engine::Tween DOAnchorPosNew(engine::RectTransform& rect, engine::Vec2 start, engine::Vec2 end, float duration);
// Anchored x from start to end; owned by the rectangle.
engine::Tween DOAnchorPosXNew(engine::RectTransform& rect, float start, float end, float duration);
// Colour alpha from start to end. Tied.
engine::Tween DoAlpha(engine::Graphic& graphic, float start, float end, float duration);
// Fill amount from start to end, Linear. Tied.
engine::Tween DOFill(engine::Image& image, float start, float end, float duration);
// A counter from start to end, Linear, shown in decimal on the label at every update. Tied.
engine::Tween DoNumber(engine::Text& label, int start, int end, float duration);
// Typewriter, Linear: at fraction p the label shows the first RoundToInt(p * length) characters
// of text (characters, not bytes: a multi-byte character is never cut). Tied.
engine::Tween DoText(engine::Text& label, std::string text, float duration);

// InOutQuad, back and forth `loops` times; -1 forever.
template <typename Handle>
Handle SetYoyo(Handle tween, int loops = -1) {
  tween.SetEase(engine::Ease::InOutQuad).SetLoops(loops, engine::LoopType::Yoyo);
  return tween;
}

}  // namespace TweenExtension

namespace Tools {

// Kills every tween of the array that is still there, without completing it. A missing or empty
// array does nothing.
void KillTweens(std::span<const engine::Tween> tweens);
inline void KillTweens(const std::vector<engine::Tween>* tweens) {
  if (tweens) KillTweens(std::span<const engine::Tween>(*tweens));
}

}  // namespace Tools

}  // namespace lockup
