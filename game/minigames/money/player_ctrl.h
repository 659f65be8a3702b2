#pragma once
// The player's first-person view: pressing leans it out of cover (the view's "Shen" clip),
// after a second of leaning the player aims, releasing pulls it back. It also throws the one
// money bundle in an arc to a paid inmate.

#include "engine/core/curve.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/tween/tween.h"
#include "game/base/base_behaviour.h"

namespace engine {
class Animator;
class Camera;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class YuYouCtrl;

class PlayerCtrl : public BaseBehaviour {
  LOCKUP_COMPONENT(PlayerCtrl)

 public:
  static constexpr float kAimDelay = 1;  // seconds of leaning before the reticle aims

  engine::Ref<engine::Camera> mCam;
  engine::Ref<engine::SceneObject> cameraTrans;  // the eye
  engine::Ref<engine::Animator> cameraAnim;      // trigger "Shen", bool "IsShen", state "New State"
  engine::Ref<engine::SceneObject> cash;         // the money bundle
  float cashFlyTime = 2;
  engine::Curve cashFlyCurve = engine::Curve::Linear(0, 0, 1, 1);

  bool isShen = false;
  double shenTime = 0;
  bool isThrowMoney = false;
  engine::Vec3 cashStartPos{0}, cashMiddlePos{0}, cashEndPos{0};
  float cashFlyTimer = 0;

  bool IsAim() const;
  void Shen();
  void Suo();
  void ShootMoney(YuYouCtrl& yuYou);
  void HideCash();
  void Revert();

  // The bundle's place along its arc at a (0 start, 1 end).
  static engine::Vec3 ArcPoint(const engine::Vec3& start, const engine::Vec3& middle, const engine::Vec3& end, float a);

  static void Register(engine::TypeRegistry& registry);

 protected:
  void Update() override;

 private:
  engine::Tween spin_;
};

}  // namespace lockup
