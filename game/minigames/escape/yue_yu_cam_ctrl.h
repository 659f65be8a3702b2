#pragma once
// The escape's camera: trails its target at a fixed offset in the target's frame, never
// straying more than maxSideDst sideways from its present rail.

#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "game/base/base_behaviour.h"

namespace engine {
class Camera;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class YueYuCamCtrl : public BaseBehaviour {
  LOCKUP_COMPONENT(YueYuCamCtrl)

 public:
  std::vector<engine::Ref<engine::SceneObject>> camBasePoints;  // the rails
  float maxSideDst = 1;
  float smooth = 3;
  engine::Ref<engine::SceneObject> target;
  engine::Ref<engine::Camera> cam;
  bool isFollowing = false;
  bool isRotate = false;
  engine::Vec3 localPos{0}, localDir{0, 0, 1}, rotateLocalPos{0};
  int pointIndex = 0;

  engine::Camera* GetCam() const { return cam.get(); }
  void StartFollow(engine::SceneObject& followed);
  void StartRotate();
  void EndRotate();
  // The screen point of a world position.
  engine::Vec2 GetScreenPos(engine::Vec3 pos) const;
  // A point kept within maxSideDst of the present rail, sideways.
  engine::Vec3 Clamp(engine::Vec3 p) const;

  static void Register(engine::TypeRegistry& registry);

 protected:
  void OnAwake() override;
  void LateUpdate() override;
};

}  // namespace lockup
