/*
 * Shared helpers for the mini-games: finding and showing a manager's screen, listing where actors
 * appear on the screen, and animating banners and hints. The AddActor overloads append a named
 * pixel rectangle to the caller's list, or nothing when the actor cannot be placed. The hint
 * helpers work on a tween owned by the caller, which has to pass the same one to PulseHint and
 * PutAwayHint; PulsingHint keeps it as a member and adds the delayed hiding.
 */
#include "game/minigames/mini_game.h"

#include "engine/anim/animator.h"
#include "engine/core/log.h"
#include "engine/core/bounds.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/base/tween_extension.h"
#include "game/services/audio_manager.h"
#include "game/flow/mini_game_kind.h"
#include "game/screens/ui_manager.h"
#include "game/services/quality.h"

namespace lockup::minigame {

// Goes from the manager's type name to its kind and from there to the screen. A null result is
// logged, with the text telling an unknown kind from a missing screen, and ShowScreen accepts it.
UIBase* ScreenOf(const engine::Component& manager) {
  const MiniGameKind* kind = MiniGameKinds::FindByManager(manager.TypeName());
  UIManager* ui = UIManager::Instance();
  UIBase* screen = kind && ui ? ui->GameScreen(kind->type) : nullptr;
  if (!screen)
    engine::log::Error(manager.TypeName(), ": the screen registry holds no screen for its kind",
                       kind ? " (ui" + kind->prefix + ")" : std::string(" (no kind names this manager)"));
  return screen;
}

void ShowScreen(UIBase* screen) {
  if (!screen) return;
  if (UIManager* ui = UIManager::Instance()) ui->SetCurGamePage(screen);
  screen->Show();
}

void SetShadowDistance(float distance) { Quality::SetShadowDistance(distance); }

void AddActor(const engine::SceneObject* actor, std::vector<ActorOnScreen>& out, const engine::Camera* camera) {
  if (!camera) camera = engine::Camera::main();
  engine::PixelRect r;
  if (!actor || !camera || !camera->ScreenBoundsOf(*actor, r)) return;
  out.push_back({actor->name(), r.x, r.y, r.width, r.height});
}

void AddActor(const std::string& name, const engine::Bounds& world, std::vector<ActorOnScreen>& out,
              const engine::Camera* camera) {
  if (!camera) camera = engine::Camera::main();
  engine::PixelRect r;
  if (!camera || !camera->ScreenBoundsOf(world, r)) return;
  out.push_back({name, r.x, r.y, r.width, r.height});
}

void AddHands(engine::Animator* rig, float reach, std::vector<ActorOnScreen>& out, const engine::Camera* camera) {
  if (!rig) return;
  for (const char* bone : {"Bip001 L Hand", "Bip001 R Hand"})
    if (const engine::Transform* hand = rig->GetBoneTransform(bone))
      AddActor(bone, engine::Bounds{hand->position(), engine::Vec3(reach)}, out, camera);
}

void AddActor(const engine::RectTransform* graphic, std::vector<ActorOnScreen>& out, const engine::Camera* camera) {
  if (!graphic || !graphic->object().activeInHierarchy()) return;
  const engine::Canvas* canvas = graphic->object().GetComponentInParent<engine::Canvas>();
  if (canvas) canvas = canvas->rootCanvas();
  if (!canvas) return;
  // In world space the graphic is an object in the scene, so a box around its corners goes through
  // the given camera. On other canvases that camera plays no part and the canvas's own one places
  // the corners.
  if (canvas->renderMode == engine::RenderMode::WorldSpace) {
    const auto corners = graphic->GetWorldCorners();
    engine::Bounds box = engine::Bounds::FromMinMax(corners[0], corners[0]);
    for (const engine::Vec3& c : corners) box.Encapsulate(c);
    return AddActor(graphic->object().name(), box, out, camera);
  }
  // Starts inside out, so the first corner replaces both ends. Corners from (10, 20) to (110, 70)
  // end as x 10, y 20, width 100, height 50.
  engine::Vec2 lo(1e30f), hi(-1e30f);
  for (const engine::Vec3& c : graphic->GetWorldCorners()) {
    const engine::Vec2 p = engine::RectTransformUtility::WorldToScreenPoint(canvas->camera(), c);
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  out.push_back({graphic->object().name(), lo.x, lo.y, hi.x - lo.x, hi.y - lo.y});
}

void PopBanner(engine::SceneObject& o, float fadeDelay, bool celebrate) {
  const auto graphics = o.GetComponentsInChildren<engine::Graphic>(true);
  // Tweens left from an earlier showing are stopped before new ones start; otherwise an old fade
  // could work against the new one on the same graphic.
  for (engine::Graphic* g : graphics) engine::Tweens::Kill(&g->object());
  engine::Tweens::Kill(&o.transform());
  o.SetActive(true);
  TweenExtension::DOScaleBig(o.transform(), 0.4f);
  for (engine::Graphic* g : graphics)
    TweenExtension::DoAlpha(*g, 1, 0, 0.4f).SetDelay(fadeDelay).SetEase(engine::Ease::InQuad);
  if (!celebrate) return;
  AudioManager::PlayAudio("complete");
  if (auto* ps = o.GetComponentInChildren<engine::ParticleSystem>(true)) {
    ps->object().SetActive(true);
    ps->Play(true);
  }
}

void PulseHint(engine::SceneObject& hint, engine::Tween& pulse) {
  hint.SetActive(true);
  pulse.Kill();
  pulse = TweenExtension::SetYoyo(TweenExtension::DOScaleNew(hint.transform(), 1, 1.1f, 0.8f), -1);
}

void PutAwayHint(engine::SceneObject* hint, engine::Tween& pulse) {
  // The pulse has to stop before the scale is reset, or it could write its own scale over the 1
  // set below.
  pulse.Kill();
  if (!hint) return;
  hint->transform().SetLocalScale(engine::Vec3(1));
  hint->SetActive(false);
}

void PulsingHint::Show(engine::SceneObject* hint) {
  hidden_ = false;
  if (hint) PulseHint(*hint, pulse_);
}

void PulsingHint::Hide(BaseBehaviour& owner, engine::SceneObject* hint) {
  if (hidden_) return;
  // Set before the delay, so repeated calls schedule one hiding until Show clears it. The delayed
  // call uses this object's pulse_, so the object must still exist when it runs.
  hidden_ = true;
  engine::Ref<engine::SceneObject> target(hint);
  owner.Invoke(
      [this, target] { PutAwayHint(target.get(), pulse_); },
      0.5f);
}

}  // namespace lockup::minigame
