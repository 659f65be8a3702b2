/*
 * Keeps two things apart: a rail position that trails the target, and a distance the camera stands
 * back from it along its view. StartFollow records the offset and view direction in the target's
 * frame, and LateUpdate eases the rail position and rotation towards them before working out the
 * pull back and placing the camera. The rail position is stored without the pull back, since
 * otherwise each frame would add it again. StartRotate and EndRotate switch to another offset and
 * step to the next rail.
 */
#include "game/minigames/escape/yue_yu_cam_ctrl.h"

#include <algorithm>
#include <cmath>

#include "engine/content/registry.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/core/input.h"
#include "engine/render/environment.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/screens/ui_manager.h"

namespace lockup {

void YueYuCamCtrl::OnAwake() {
  if (!cam) cam = object().GetComponent<engine::Camera>();
}

// The camera's placement at the moment of the call becomes the offset to hold, so both it and the
// target must already stand where they should.
void YueYuCamCtrl::StartFollow(engine::SceneObject& followed) {
  target = &followed;
  isFollowing = true;
  const engine::Transform& t = followed.transform();
  localPos = t.InverseTransformPoint(Trans->position());
  // No sideways offset is kept: the camera trails straight behind, and Clamp limits how far it
  // strays from the rail.
  localPos.x = 0;
  localDir = t.InverseTransformDirection(Trans->forward());
  railPos_ = Clamp(t.TransformPoint(localPos));
  hasRailPos_ = true;
  Trans->SetPosition(railPos_ - Trans->forward() * pullBack);
}

// Takes the lowest allowed height. With the ribbon's lowest corner at 0.78 of the screen, 0.78 -
// 0.01 = 0.77 replaces the default 0.82.
float YueYuCamCtrl::KeepLine() const {
  float line = keepBelow;
  // While the level's hint ribbon shows, the guard stays under it too.
  UIManager* ui = UIManager::Instance();
  engine::SceneObject* ribbon = ui ? ui->topHint.get() : nullptr;
  auto* rect = ribbon && ribbon->activeInHierarchy() ? ribbon->GetComponent<engine::RectTransform>() : nullptr;
  const auto* canvas = rect ? ribbon->GetComponentInParent<engine::Canvas>() : nullptr;
  const int height = engine().Get<engine::Screen>().height;
  if (!canvas || height <= 0) return line;
  for (const engine::Vec3& corner : rect->GetWorldCorners())
    line = std::min(line, engine::RectTransformUtility::WorldToScreenPoint(canvas->rootCanvas()->camera(), corner).y /
                              float(height) - kClearance);
  return line;
}

float YueYuCamCtrl::NeededPullBack(engine::Vec3 position) const {
  const engine::SceneObject* kept = keepInView.get();
  if (!kept || !cam || cam->orthographic) return 0;
  const engine::Vec3 top = kept->transform().position() + engine::Vec3(0, keepAbove, 0);
  const engine::Vec3 p = glm::inverse(Trans->rotation()) * (top - position);
  const float limit = 2 * KeepLine() - 1;  // the highest view-space slope, in units of tan(fov / 2)
  const float tanHalf = std::tan(cam->fieldOfView * 0.5f * engine::math::kDeg2Rad);
  // The formula needs a line above the middle of the screen and a point above the view axis. A
  // point on or below the axis is already under such a line.
  if (limit <= 0 || tanHalf <= 0 || p.y <= 0) return 0;
  return std::clamp(p.y / (limit * tanHalf) - p.z, 0.0f, maxPullBack);
}

// Sideways means the rail's own x axis; the other two coordinates pass through. Without a rail at
// pointIndex, the point comes back unchanged.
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
  // The clamp stops a long frame from overshooting: 3 * 0.02 s gives 0.06, but 3 * 0.5 s would
  // give 1.5.
  const float k = std::clamp(smooth * engine().clock().deltaTime(), 0.0f, 1.0f);
  engine::Vec3 pos = hasRailPos_ ? railPos_ : Trans->position();
  if (isRotate)
    pos = glm::mix(pos, t.TransformPoint(rotateLocalPos), k);
  else if (isFollowing)
    pos = Clamp(glm::mix(pos, t.TransformPoint(localPos), k));
  railPos_ = pos;
  hasRailPos_ = true;
  // Must come before NeededPullBack, which reads the camera's present rotation, and before
  // forward() is used to place it.
  Trans->SetRotation(glm::slerp(Trans->rotation(), engine::math::LookRotation(t.TransformDirection(localDir)), k));
  // Out at once as far as needed (that moves smoothly with the guard), back in gently.
  const float needed = NeededPullBack(pos);
  // With pullBack 4, needed 1 and k 0.06 it eases to 3.82; with needed 5 it jumps to 5.
  pullBack = std::max(needed, glm::mix(pullBack, needed, k));
  Trans->SetPosition(pos - Trans->forward() * pullBack);
  // The haze keeps its distances from where the camera would stand, so standing back does not
  // fog the prisoner (the scene's environment sets them afresh every frame before this).
  if (const auto* env = scene().FindObjectOfType<engine::RenderEnvironment>())
    if (auto* settings = engine().Find<engine::RenderSettings>()) {
      settings->fogStartDistance = env->fogStartDistance + pullBack;
      settings->fogEndDistance = env->fogEndDistance + pullBack;
    }
}

// While this is on, the offset taken here replaces localPos and the rail limit is off; the view
// direction still comes from localDir.
void YueYuCamCtrl::StartRotate() {
  isRotate = true;
  if (target) rotateLocalPos = target->transform().InverseTransformPoint(Trans->position());
}

// Each call steps to the next rail, even without a StartRotate before it. Past the last rail,
// Clamp no longer limits anything.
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
      .Field("keepInView", &YueYuCamCtrl::keepInView)
      .Field("keepAbove", &YueYuCamCtrl::keepAbove)
      .Field("keepBelow", &YueYuCamCtrl::keepBelow)
      .Field("maxPullBack", &YueYuCamCtrl::maxPullBack)
      .Field("pullBack", &YueYuCamCtrl::pullBack)
      .Method("StartRotate", &YueYuCamCtrl::StartRotate)
      .Method("EndRotate", &YueYuCamCtrl::EndRotate);
}

}  // namespace lockup
