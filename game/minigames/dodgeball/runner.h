#pragma once
// One prisoner of the dodgeball match: it carries its model, walks to its lane start or to the
// throwing spot, runs down the course in the course frame, is knocked out by a ball that meets
// its trigger, crosses the far line, and plays the thrower's part.

#include <functional>

#include "engine/content/asset.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/physics/handlers.h"
#include "game/base/base_behaviour.h"

namespace engine {
class Animator;
class AnimatorController;
class ParticleSystem;
struct Template;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class Runner : public BaseBehaviour, public engine::TriggerHandler {
  LOCKUP_COMPONENT(Runner)

 public:
  static constexpr float kHeight = 0.84f;         // of a runner's origin above the course frame
  // A runner back for a second chance starts this far behind the start line (near enough to stay
  // clear of the screen's hint at the bottom).
  static constexpr float kRestartNear = -0.3f, kRestartFar = -1.0f;
  static constexpr float kSideLimit = 4;          // sideways, either way of the course's middle
  static constexpr float kHitHeight = 0.75f;      // a ball above this counts
  static constexpr float kHitFallSpeed = 1;       // or one moving up or down faster than this
  static constexpr float kRollBack = -1.2f;       // the push a low rolling ball gets
  static constexpr float kPlayerSpeedFactor = 0.8f;

  engine::Ref<engine::SceneObject> arrow;
  engine::Asset<engine::Template> modelTemplate;
  engine::Asset<engine::AnimatorController> rac;
  bool isPlayer = false;
  engine::Ref<engine::SceneObject> lanQiu;  // the ball in the hand
  float speed = 1.5f;

  bool isShowArrow = false;
  std::function<void()> onRun, onDead, onWin;
  float fSpeed = 1.5f;
  float sSpeed = 0;
  engine::Ref<engine::Animator> anim;
  bool isMoving = false;
  engine::Vec3 dir{0, 0, 0};
  bool isRunner = true;
  bool hasInited = false;
  engine::Ref<engine::SceneObject> Base;  // the course frame
  bool IsDead = false;
  engine::Vec3 IndexPos{0, 0, 0};
  int runnerIndex = 0;
  float runDst = 0;
  engine::Ref<engine::ParticleSystem> mingZhongYanWu, yanWu;

  // Position in the course frame.
  engine::Vec3 BasePos() const;
  // How far down the course, 0..1 (the player's course ends one unit early).
  float CurProgress() const;

  void Init();
  void ShowArrow();
  void HideArrow();
  float RunToIndex(int index, engine::SceneObject& startPoint, float runDst);
  void RunToStartPoint(engine::SceneObject& startPoint);
  void SetToStartPoint(engine::SceneObject& startPoint);
  void SetToIndex(int index, engine::SceneObject& startPoint, float runDst);
  void SetSSpeed(float x) { sSpeed = x; }
  void StartMove();
  void Run();
  void Ready();
  void Reng();
  void HideLanQiu();
  void ShowLanQiu();
  void PlayShootFinish(bool isWin);

  void OnTriggerEnter(engine::Collider& other) override;

  static void Register(engine::TypeRegistry& registry);

 protected:
  void Start() override;
  void Update() override;
  void FixedUpdate() override;
  void OnDestroyed() override;

 private:
  void Win();
  void Dead();
  void Trigger(const char* name);
  void Face(const engine::Vec3& forward);
  void StopTweens();
  engine::ParticleSystem* Effect(const engine::Asset<engine::Template>& tpl, const engine::Vec3& at);
};

}  // namespace lockup
