#pragma once
// The escape's camera: trails its target at a fixed offset in the target's frame, never
// straying more than maxSideDst sideways from its present rail. It stands back along its view
// as far as needed (up to maxPullBack) for keepInView - the guard's "!" - to stay below the top
// bar (and under the level's hint ribbon while that shows): keepAbove units over it lie under
// keepBelow of the screen's height. The scene's fog moves back with it.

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
  engine::Ref<engine::SceneObject> keepInView;
  float keepAbove = 0.5f;   // world units over keepInView that must show too
  float keepBelow = 0.82f;  // of the screen's height, from the bottom
  float maxPullBack = 40;
  float pullBack = 0;  // how far it stands back now

  engine::Camera* GetCam() const { return cam.get(); }
  void StartFollow(engine::SceneObject& followed);
  void StartRotate();
  void EndRotate();
  // The screen point of a world position.
  engine::Vec2 GetScreenPos(engine::Vec3 pos) const;
  // A point kept within maxSideDst of the present rail, sideways.
  engine::Vec3 Clamp(engine::Vec3 p) const;
  static constexpr float kClearance = 0.01f;  // of the screen's height, between the ribbon and the "!"
  // The screen height (a fraction from the bottom) keepInView must stay under now.
  float KeepLine() const;
  // How far a camera at `position` looking as it does now must stand back for keepInView.
  float NeededPullBack(engine::Vec3 position) const;

  static void Register(engine::TypeRegistry& registry);

 protected:
  void OnAwake() override;
  void LateUpdate() override;

 private:
  engine::Vec3 railPos_{0};  // where it trails the target, before standing back
  bool hasRailPos_ = false;
};

}  // namespace lockup
