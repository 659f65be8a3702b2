/*
 * Drives the escape screen's dial, tap hint and time-out banner. Init resets them and starts the
 * clock's shake, which restarts itself each time it completes. SetFillProgress takes the share of
 * time left and sets the dial, and the shake reads its strength back from that dial, so the two
 * stay in step without a call between them.
 */
#include "game/minigames/escape/ui_yue_yu.h"

#include <algorithm>

#include "engine/content/registry.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_fields.h"
#include "game/base/tween_extension.h"
#include "game/minigames/mini_game.h"
#include "game/services/phone.h"

namespace lockup {

namespace {
constexpr float kHintHideDelay = 0.5f;
const engine::Color kEmpty = engine::Color(1, 0, 0, 1), kFull = engine::Color::White();
}  // namespace

void UIYueYu::Init() {
  UIBase::Init();
  Phone::Init();
  scale = std::max(Phone::XScale, Phone::YScale);
  if (timeout) timeout->SetActive(false);
  if (progress) {
    progress->fillAmount = 1;
    progress->color = kFull;
  }
  ShowHint();
  if (clock) {
    // Init may run again on a live screen. Ending the old shake first avoids two loops on one
    // clock, and resetting the rotation removes any tilt it was stopped at.
    shake_.Kill();
    engine::Tweens::Kill(&clock->transform());
    clock->transform().SetLocalRotation(engine::Quat(1, 0, 0, 0));
    ShakeClock();
  }
}

void UIYueYu::ShowHint() {
  hasHide = false;
  if (hint) minigame::PulseHint(*hint, hintPulse_);
}

void UIYueYu::HideHint() {
  if (hasHide || !hint || !hint->activeSelf()) return;
  // Set before the delay runs out, so further presses in that half second do not queue a second
  // hide.
  hasHide = true;
  Invoke(
      [this] { minigame::PutAwayHint(hint.get(), hintPulse_); },
      kHintHideDelay);
}

void UIYueYu::SetFillProgress(float p) {
  if (!progress) return;
  p = std::clamp(p, 0.0f, 1.0f);
  // The share is squeezed into the range above kMinFill: 0.5 gives 0.535 and 0 gives 0.07. The
  // colour uses the plain share, so it still reaches full red.
  progress->fillAmount = p * (1 - kMinFill) + kMinFill;
  progress->color = engine::Lerp(kEmpty, kFull, p);
}

void UIYueYu::ShakeClock() {
  if (!clock || !clock->activeInHierarchy()) return;
  // A full dial shakes by 10 degrees for 0.3 s after a 1 s pause; at 0.07 it is about 47 degrees
  // for 0.49 s after 0.07 s.
  const float f = progress ? progress->fillAmount : 1;
  shake_ = engine::Tweens::ShakeRotation(clock->transform(), engine::math::Lerp(0.5f, 0.3f, f),
                                         engine::Vec3(0, 0, engine::math::Lerp(50.0f, 10.0f, f)), 10, 90, true)
               .SetDelay(engine::math::Lerp(0.0f, 1.0f, f))
               .Bind(*clock, engine::LinkBehaviour::KillOnDisable)
               .OnComplete([this] { ShakeClock(); });
}

void UIYueYu::ShowTimeout() {
  if (!timeout) return;
  timeout->SetActive(true);
  TweenExtension::DOScaleNew(timeout->transform(), 0.5f, 1, 0.4f).SetEase(engine::Ease::OutBack);
  for (engine::Graphic* g : timeout->GetComponentsInChildren<engine::Graphic>(true))
    TweenExtension::DoAlpha(*g, 1, 0, 0.4f).SetDelay(1.6f).SetEase(engine::Ease::InQuad);
}

void UIYueYu::Register(engine::TypeRegistry& registry) {
  registry.Register<UIYueYu>()
      .Inherits<UIBase>(registry)
      .Field("progress", &UIYueYu::progress)
      .Field("hint", &UIYueYu::hint)
      .Field("clock", &UIYueYu::clock)
      .Field("timeout", &UIYueYu::timeout)
      .Field("scale", &UIYueYu::scale)
      .Field("hasHide", &UIYueYu::hasHide)
      .Method("HideHint", &UIYueYu::HideHint);
}

}  // namespace lockup
