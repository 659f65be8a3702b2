#pragma once
// An inmate waiting for money: glances about now and then, reaches out while under the
// reticle, and once held there long enough is paid (the bundle flies to him), cheers and goes.

#include "engine/content/asset.h"
#include "engine/core/bounds.h"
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

class YuYouCtrl : public BaseBehaviour {
  LOCKUP_COMPONENT(YuYouCtrl)

 public:
  static constexpr float kCenterHeight = 1.35f;

  engine::Asset<engine::Template> modelTemplate;
  engine::Asset<engine::AnimatorController> rac;
  float progressTime = 4;  // seconds under the reticle to be paid
  engine::Ref<engine::ParticleSystem> successPS, disappearPS;

  engine::Ref<engine::Animator> anima;
  engine::Ref<engine::SceneObject> model;
  float curProgressTime = 0;
  bool isMid = false;
  bool isGray = false, isEnd = false, isFinish = false;
  bool hasInited = false;

  float Progress() const { return progressTime > 0 ? curProgressTime / progressTime : 1; }
  // Where the reticle aims: the chest.
  engine::Vec3 Center() const;
  // The world box around his drawn body; false while nothing of him is drawn.
  bool BodyBounds(engine::Bounds& out) const;

  void Init();
  void AddProgress(float time);
  void Finish();
  // Reaches out for the money (animation bool "ShenShou").
  void Shen();
  void Suo();

  static void Register(engine::TypeRegistry& registry);

 protected:
  void Start() override;
  void OnDestroyed() override;
};

}  // namespace lockup
