#pragma once
// The player's two hands and view in the police search. Pressing reaches both hands out of cover
// with the scanning light on; a second later the player aims, and drags turn the view (up to 75
// degrees to either side, 45 up and 15 down), which eases towards where the drags point.
// Releasing pulls the hands back and the view straight again.

#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "game/base/base_behaviour.h"

namespace engine {
class Animator;
class Camera;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class ShouCtrl : public BaseBehaviour {
  LOCKUP_COMPONENT(ShouCtrl)

 public:
  static constexpr float kAimDelay = 1;  // seconds of reaching out before aiming
  static constexpr float kMaxYaw = 75, kMaxUp = 45, kMaxDown = 15;

  std::vector<engine::Ref<engine::Animator>> anims;  // one per hand: triggers "Shen", "Suo"
  engine::Ref<engine::Camera> cam;
  engine::Ref<engine::SceneObject> saoGuang;  // the scanning light
  engine::Vec2 total{0, 0};
  engine::Quat startRotation{1, 0, 0, 0}, targetRotation{1, 0, 0, 0};
  float smooth = 4;
  float sx = 0.4f, sy = 0.4f;  // degrees per scaled pixel of drag
  bool isShen = false;
  double shenTime = 0;

  bool IsAim() const;
  void Shen();
  void Suo();
  void Rotate(engine::Vec2 delta);

  static void Register(engine::TypeRegistry& registry);

 protected:
  void Start() override;
  void Update() override;

 private:
  void Trigger(const char* name);
  void ResetView();
  void ShowSaoGuang(bool show);
};

}  // namespace lockup
