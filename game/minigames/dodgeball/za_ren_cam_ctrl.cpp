/*
 * Moves the camera object between views by tweens, then optionally trails a target in FixedUpdate.
 * MoveTo is the shared glide: position and rotation tweens belong to the transform, the field of
 * view tween to this component, so replacing a glide means killing both sets. SwitchToFollow hangs
 * the start of following on the tween MoveTo returns.
 */
#include "game/minigames/dodgeball/za_ren_cam_ctrl.h"

#include "engine/content/registry.h"
#include "engine/render/camera.h"
#include "engine/tween/tween.h"

namespace lockup {

void ZaRenCamCtrl::OnAwake() { cam = GO->GetComponent<engine::Camera>(); }

engine::Tween ZaRenCamCtrl::MoveTo(const engine::Vec3& position, const engine::Vec3& euler, float fov, float t) {
  engine::Transform& me = transform();
  // Both owners are cleared first, or an earlier glide would keep pulling against the new one.
  engine::Tweens::Kill(&me);
  engine::Tweens::Kill(static_cast<engine::Object*>(this));
  engine::Tweens::Move(me, position, t).SetUpdate(engine::UpdateType::Fixed);
  engine::Tweens::Rotate(me, euler, t).SetUpdate(engine::UpdateType::Fixed);
  engine::Ref<engine::Camera> c = cam;
  return engine::Tweens::To<float>(
             *this, [c, fov] { return c ? c->fieldOfView : fov; },
             [c](float v) {
               if (c) c->fieldOfView = v;
             },
             fov, t)
      .SetUpdate(engine::UpdateType::Fixed);
}

void ZaRenCamCtrl::SwitchToCam(engine::Camera& c) {
  MoveTo(c.transform().position(), c.transform().eulerAngles(), c.fieldOfView, kSwitchTime);
}

void ZaRenCamCtrl::SetToCam(engine::Camera& c) {
  // A glide still running would drag the camera off the view set here.
  engine::Tweens::Kill(&transform());
  engine::Tweens::Kill(static_cast<engine::Object*>(this));
  transform().SetPositionAndRotation(c.transform().position(), c.transform().rotation());
  if (cam) cam->fieldOfView = c.fieldOfView;
}

void ZaRenCamCtrl::SwitchToFollow(engine::Camera& c, const engine::Vec3& indexPos, float t) {
  // The offset is turned into c's axes, one up and three back, and stays fixed in world space
  // afterwards.
  offset = c.transform().TransformVector(kFollowOffset);
  // Following starts when the field of view has arrived.
  MoveTo(indexPos + offset, c.transform().eulerAngles(), c.fieldOfView, t).OnComplete([this] { isFollowing = true; });
}

void ZaRenCamCtrl::FixedUpdate() {
  if (!isFollowing || !target) return;
  const engine::Vec3 want = target->transform().position() + offset;
  // Each fixed step closes a tenth of the gap: 1 unit becomes 0.9, then 0.81, so the camera eases
  // after the target and lags while it moves.
  transform().SetPosition(engine::math::Lerp(transform().position(), want, kFollowLerp));
}

void ZaRenCamCtrl::MoveToTrans(const engine::Vec3& pos, const engine::Vec3& rot, float t) {
  // These tweens work in the parent's space and leave the field of view alone, unlike MoveTo.
  engine::Tweens::LocalMove(transform(), pos, t).SetEase(engine::Ease::InOutSine);
  engine::Tweens::LocalRotate(transform(), rot, t).SetEase(engine::Ease::InOutSine);
}

void ZaRenCamCtrl::Register(engine::TypeRegistry& registry) {
  registry.Register<ZaRenCamCtrl>()
      .Field("cam", &ZaRenCamCtrl::cam)
      .Field("target", &ZaRenCamCtrl::target)
      .Field("offset", &ZaRenCamCtrl::offset)
      .Field("isFollowing", &ZaRenCamCtrl::isFollowing);
}

}  // namespace lockup
