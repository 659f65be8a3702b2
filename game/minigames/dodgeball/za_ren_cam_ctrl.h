#pragma once
// The dodgeball camera: it glides from the bottle view to a placed camera's view, and in running
// mode then trails the player's runner at the offset it arrived with.

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/tween/tween.h"
#include "game/base/base_behaviour.h"

namespace engine {
class Camera;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class ZaRenCamCtrl : public BaseBehaviour {
  LOCKUP_COMPONENT(ZaRenCamCtrl)

 public:
  static constexpr float kSwitchTime = 1;
  static constexpr float kFollowLerp = 0.1f;
  static inline const engine::Vec3 kFollowOffset{0, 1, -3};

  engine::Ref<engine::Camera> cam;
  engine::Ref<engine::SceneObject> target;  // followed: the player's runner
  engine::Vec3 offset{0, 2, -4};
  bool isFollowing = false;

  engine::Camera* GetCam() const { return cam.get(); }
  // Over a second, to c's position, rotation and field of view.
  void SwitchToCam(engine::Camera& c);
  // The same at once.
  void SetToCam(engine::Camera& c);
  // Over t seconds to indexPos + c's follow offset with c's rotation and field of view; then follows.
  void SwitchToFollow(engine::Camera& c, const engine::Vec3& indexPos, float t);
  void MoveToTrans(const engine::Vec3& pos, const engine::Vec3& rot, float t);

  static void Register(engine::TypeRegistry& registry);

 protected:
  void OnAwake() override;
  void FixedUpdate() override;

 private:
  engine::Tween MoveTo(const engine::Vec3& position, const engine::Vec3& euler, float fov, float t);
};

}  // namespace lockup
