/*
 * Runs the match's on-screen layer: progress icons that slide along a track, a hint for the
 * current mode and short banners. Init puts everything back to its starting state and starts a
 * repeating timer, which changes the icon sprites only while ZaRenManager reports a started match.
 * One index links an icon's circle, figure, background and colour across parallel lists. Unset
 * references and lists that are too short are skipped.
 */
#include "game/minigames/dodgeball/ui_za_lan_qiu.h"

#include "engine/content/registry.h"
#include "engine/render/particle_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_fields.h"
#include "game/base/extensions.h"
#include "game/base/tween_extension.h"
#include "game/minigames/dodgeball/za_ren_manager.h"
#include "game/services/audio_manager.h"

namespace lockup {

namespace {
// An index of -1 or past the end gives null, the same as an unset entry, so callers need a single
// check for both.
template <typename T>
T* At(const std::vector<engine::Ref<T>>& list, int i) {
  return i >= 0 && size_t(i) < list.size() ? list[size_t(i)].get() : nullptr;
}
void SetShown(engine::Component* c, bool shown) {
  if (c) c->object().SetActive(shown);
}
void SetShown(engine::SceneObject* o, bool shown) {
  if (o) o->SetActive(shown);
}
}  // namespace

void UIZaLanQiu::Init() {
  UIBase::Init();
  for (engine::Image* banner : {nice.get(), unluck.get(), survive.get(), run.get(), shoot.get()}) SetShown(banner, false);
  for (size_t i = 0; i < points.size(); ++i) {
    SetShown(points[i].get(), true);
    SetXiaoRenPos(int(i), 0);
  }
  SetShown(hint1.get(), false);
  SetShown(hint2.get(), false);
  SetUpIcons();
  animIndex = 0;
  // A repeated Init would otherwise leave two timers running and advance the frames twice per
  // step.
  StopInvoke(animTimer_);
  animTimer_ = InvokeRepeating([this] { UpdateAnim(); }, kAnimStep, kAnimStep);
  // -1 matches no icon index, so UpdateAnim holds none of them still.
  currShooterIndex = -1;
}

void UIZaLanQiu::SetUpIcons() {
  for (int i = 0; i < kIcons; ++i) {
    const engine::Color c = size_t(i) < xiaorenColor.size() ? xiaorenColor[size_t(i)] : engine::Color::White();
    if (engine::Image* circle = At(xiaorenCircle, i)) {
      circle->color = c;
      SetShown(circle, true);
    }
    if (engine::Image* fg = At(xiaorenFg, i)) fg->color = c;
  }
  ZaRenManager* m = ZaRenManager::Instance();
  const bool shooting = !m || m->isShooting;
  // This has to follow the loop, which shows the circles again. Without a manager the throwing
  // layout applies, which also keeps selectIndex from being read through null.
  RunnerDead(shooting ? kPlayerIcon : m->selectIndex);
}

void UIZaLanQiu::UpdateAnim() {
  ZaRenManager* m = ZaRenManager::Instance();
  if (!m || !m->IsStart()) return;
  // The figure list sets the cycle: with 4 frames the index runs 0, 1, 2, 3, and 4 wraps to 0. A
  // shorter background list keeps its last sprite for the frames it lacks.
  animIndex = xiaorenFgAnim.empty() ? 0 : animIndex % int(xiaorenFgAnim.size());
  for (int i = 0; i < kIcons; ++i) {
    if (i == currShooterIndex) continue;
    if (engine::Image* fg = At(xiaorenFg, i); fg && size_t(animIndex) < xiaorenFgAnim.size())
      fg->sprite = xiaorenFgAnim[size_t(animIndex)];
    if (engine::Image* bg = At(xiaorenBg, i); bg && size_t(animIndex) < xiaorenBgAnim.size())
      bg->sprite = xiaorenBgAnim[size_t(animIndex)];
  }
  animIndex += 1;
}

void UIZaLanQiu::Banner(engine::Image* banner, bool cheer) {
  if (banner) minigame::PopBanner(banner->object(), 0.6f, cheer);
}

void UIZaLanQiu::ShowNice() { Banner(nice.get(), true); }
void UIZaLanQiu::ShowSurvive() { Banner(survive.get(), true); }
void UIZaLanQiu::ShowRun() { Banner(run.get(), false); }
void UIZaLanQiu::ShowShoot() { Banner(shoot.get(), false); }
// The hit itself says enough (the burst, the fall, the result screen that follows).
void UIZaLanQiu::ShowUnluck() {}

void UIZaLanQiu::HidePoint(int i) {
  if (i >= 0 && size_t(i) < points.size()) SetShown(points[size_t(i)].get(), false);
}

void UIZaLanQiu::ShowHint(bool isShooting) {
  hasHide = false;
  engine::SceneObject* hint = (isShooting ? hint1 : hint2).get();
  if (!hint) return;
  hint->SetActive(true);
  hint->transform().SetLocalScale(engine::Vec3(1));
  // The old pulse is stopped before its handle is overwritten, or nothing here could stop it
  // later.
  hintPulse_.Kill();
  hintPulse_ = TweenExtension::SetYoyo(TweenExtension::DOScaleNew(hint->transform(), 1, 1.1f, 0.8f), -1);
}

void UIZaLanQiu::HideHint() {
  const bool shown = (hint1 && hint1->activeSelf()) || (hint2 && hint2->activeSelf());
  if (hasHide || !shown) return;
  // Set at once although the hint goes half a second later, so repeated calls in between schedule
  // nothing more.
  hasHide = true;
  Invoke(
      [this] {
        hintPulse_.Kill();
        // Both hints are reset, so the callback need not know the mode. The scale returns to 1
        // because the pulse may be stopped partway, say at 1.06.
        for (engine::SceneObject* hint : {hint1.get(), hint2.get()})
          if (hint) {
            hint->transform().SetLocalScale(engine::Vec3(1));
            hint->SetActive(false);
          }
      },
      0.5f);
}

void UIZaLanQiu::SetXiaoRenPos(int index, float lerp) {
  engine::Image* icon = At(xiaorenCircle, index);
  if (!icon) return;
  // lerp is the share of the way along the track: from x -200 to 200, 0.25 gives -100.
  const engine::Vec3 p = engine::math::Lerp(leftPos, rightPos, lerp);
  if (auto* rect = icon->object().GetComponent<engine::RectTransform>())
    TransformExtension::SetAnchoredPos(*rect, {p.x, p.y});
  else
    icon->transform().SetLocalPosition(p);
}

// SetUpIcons also uses this to take the thrower off the track, so a hidden icon need not mean a
// knocked-out runner.
void UIZaLanQiu::RunnerDead(int index) { SetShown(At(xiaorenCircle, index), false); }

void UIZaLanQiu::Register(engine::TypeRegistry& registry) {
  registry.Register<UIZaLanQiu>()
      .Inherits<UIBase>(registry)
      .Field("nice", &UIZaLanQiu::nice)
      .Field("unluck", &UIZaLanQiu::unluck)
      .Field("survive", &UIZaLanQiu::survive)
      .Field("run", &UIZaLanQiu::run)
      .Field("shoot", &UIZaLanQiu::shoot)
      .Field("points", &UIZaLanQiu::points)
      .Field("hint1", &UIZaLanQiu::hint1)
      .Field("hint2", &UIZaLanQiu::hint2)
      .Field("xiaorenCircle", &UIZaLanQiu::xiaorenCircle)
      .Field("xiaorenBg", &UIZaLanQiu::xiaorenBg)
      .Field("xiaorenFg", &UIZaLanQiu::xiaorenFg)
      .Field("xiaorenBgAnim", &UIZaLanQiu::xiaorenBgAnim)
      .Field("xiaorenFgAnim", &UIZaLanQiu::xiaorenFgAnim)
      .Field("xiaorenColor", &UIZaLanQiu::xiaorenColor)
      .Field("leftPos", &UIZaLanQiu::leftPos)
      .Field("rightPos", &UIZaLanQiu::rightPos)
      .Field("animIndex", &UIZaLanQiu::animIndex)
      .Field("currShooterIndex", &UIZaLanQiu::currShooterIndex)
      .Field("hasHide", &UIZaLanQiu::hasHide)
      .Method("HideHint", &UIZaLanQiu::HideHint);
}

}  // namespace lockup
