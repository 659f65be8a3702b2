#pragma once
// One prisoner of the slap fight: builds its model and effects once, deals and takes slaps with
// matching swings and reactions, and keeps its hit points.

#include <string>

#include "engine/content/asset.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "game/base/base_behaviour.h"

namespace engine {
class Animator;
class AnimatorController;
class ParticleSystem;
struct Template;
class TypeRegistry;
}  // namespace engine

namespace lockup {

// The swing a slap of a grade uses for a draw in 0..1, and when its hand lands.
struct SlapSwing {
  float daType = 0;    // the controller's "DaType"
  bool leftHand = false;
  float trailOn = 0;   // seconds after the slap starts
  float trailOff = 0;
  float impact = 0;    // when the victim is hit
};
SlapSwing SwingFor(int atk, float random);

class FanRenCtrl : public BaseBehaviour {
  LOCKUP_COMPONENT(FanRenCtrl)

 public:
  engine::Asset<engine::Template> modelTemplate;
  engine::Asset<engine::AnimatorController> rac;
  bool isPlayer = false;
  engine::Asset<engine::Template> fxErGuang, fxShouFeng, fxDaYun;
  engine::Ref<engine::ParticleSystem> psErGuang, psDaYun;
  engine::Ref<engine::SceneObject> psShouFeng;
  engine::Ref<engine::SceneObject> leftHand, rightHand;  // the model's hand bones
  engine::Ref<engine::Animator> anim;
  bool isLose = false;
  int hp = 3;
  bool hasInited = false;

  // Where the effects sit on our rig: the impact at the cheek, the dizzy stars circling over the
  // head bone (their forward axis up, so the spin goes round the head).
  static inline const engine::Vec3 kImpactPosition{0, 1.6f, 0.28f};
  static inline const engine::Vec3 kStarsPosition{0, 0.42f, 0};
  static inline const engine::Vec3 kStarsRotation{-90, 0, 0};

  // Once: the model with its controller, the effects, full hit points, the stance.
  void Init(bool gongJi);
  // Deals a slap of grade atk.
  void Da(int atk, float random);
  // Takes a slap of grade atk; the reaction lands when the attacker's hand does.
  void AIDa(int atk, float random);
  void Win();
  void SetContinue(bool state);
  // Back on its feet for a second chance; only the player's side heals.
  void Revert(bool isPlayer);

  static void Register(engine::TypeRegistry& registry);

 protected:
  void OnDestroyed() override;

 private:
  void Impact(int atk);
};

}  // namespace lockup
