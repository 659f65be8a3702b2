/*
 * Keeps the camera at a remembered offset from its target. StartFollow comes first: it stores the
 * offset and view direction in the target's frame, and LateUpdate blends towards them. Between
 * StartRotate and EndRotate a freshly captured offset is used instead, and EndRotate moves on to
 * the next rail.
 */
#include "game/minigames/escape/yue_yu_cam_ctrl.h"

#include "engine/content/registry.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"

namespace lockup {

void YueYuCamCtrl::OnAwake() {
  if (!cam) cam = object().GetComponent<engine::Camera>();
}

// Zeroing local x centres the camera sideways on the target: an offset of (2, 5, -8) becomes (0,
// 5, -8). The position jumps there at once; the rotation is left to LateUpdate.
void YueYuCamCtrl::StartFollow(engine::SceneObject& followed) {
  target = &followed;
  isFollowing = true;
  const engine::Transform& t = followed.transform();
  localPos = t.InverseTransformPoint(Trans->position());
  localPos.x = 0;
  localDir = t.InverseTransformDirection(Trans->forward());
  Trans->SetPosition(Clamp(t.TransformPoint(localPos)));
}

// With maxSideDst 1, a point at rail-local x 2.5 comes back at 1, its y and z kept. An index
// outside the list or an empty slot returns the point unchanged.
engine::Vec3 YueYuCamCtrl::Clamp(engine::Vec3 p) const {
  if (pointIndex < 0 || pointIndex >= int(camBasePoints.size()) || !camBasePoints[size_t(pointIndex)]) return p;
  const engine::Transform& rail = camBasePoints[size_t(pointIndex)]->transform();
  engine::Vec3 local = rail.InverseTransformPoint(p);
  local.x = std::clamp(local.x, -maxSideDst, maxSideDst);
  return rail.TransformPoint(local);
}

void YueYuCamCtrl::LateUpdate() {
  engine::SceneObject* followed = target.get();
  if (!followed) return;
  const engine::Transform& t = followed->transform();
  // Smooth 3 and a 0.05 s frame give 0.15; the cap at 1 stops a long frame from overshooting.
  const float k = std::clamp(smooth * engine().clock().deltaTime(), 0.0f, 1.0f);
  // Rotating takes precedence over following and skips the rail clamp.
  if (isRotate)
    Trans->SetPosition(glm::mix(Trans->position(), t.TransformPoint(rotateLocalPos), k));
  else if (isFollowing)
    Trans->SetPosition(Clamp(glm::mix(Trans->position(), t.TransformPoint(localPos), k)));
  Trans->SetRotation(glm::slerp(Trans->rotation(), engine::math::LookRotation(t.TransformDirection(localDir)), k));
}

void YueYuCamCtrl::StartRotate() {
  isRotate = true;
  if (target) rotateLocalPos = target->transform().InverseTransformPoint(Trans->position());
}

void YueYuCamCtrl::EndRotate() {
  isRotate = false;
  ++pointIndex;
}

engine::Vec2 YueYuCamCtrl::GetScreenPos(engine::Vec3 pos) const {
  if (!cam) return {0, 0};
  const engine::Vec3 p = cam->WorldToScreenPoint(pos);
  return {p.x, p.y};
}

void YueYuCamCtrl::Register(engine::TypeRegistry& registry) {
  registry.Register<YueYuCamCtrl>()
      .Field("camBasePoints", &YueYuCamCtrl::camBasePoints)
      .Field("maxSideDst", &YueYuCamCtrl::maxSideDst)
      .Field("smooth", &YueYuCamCtrl::smooth)
      .Field("isFollowing", &YueYuCamCtrl::isFollowing)
      .Field("isRotate", &YueYuCamCtrl::isRotate)
      .Field("pointIndex", &YueYuCamCtrl::pointIndex)
      .Method("StartRotate", &YueYuCamCtrl::StartRotate)
      .Method("EndRotate", &YueYuCamCtrl::EndRotate);
}

}  // namespace lockup
