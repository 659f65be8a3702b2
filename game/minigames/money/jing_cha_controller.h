#pragma once
// A patrolling officer of the money throw. He walks a closed loop of points (or stands at his
// one point) and, on his cyclic schedule, stops, warns with an exclamation mark, turns towards
// the player with each step's offset and opens his view cone. While the cone is open he sees the
// player whose eye lies within angleYRedRange degrees of its axis; the cone is faint while it
// misses the player and strong while it covers him.

#include <map>
#include <vector>

#include "engine/content/asset.h"
#include "engine/core/curve.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/tween/tween.h"
#include "game/base/base_behaviour.h"
#include "game/minigames/money/state.h"
#include "game/minigames/money/time_data.h"

namespace engine {
class Animator;
class AnimatorController;
class Material;
class ParticleSystem;
struct Template;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class JingChaController : public BaseBehaviour {
  LOCKUP_COMPONENT(JingChaController)

 public:
  static constexpr float moveSpeed = 1;  // units per second
  static inline const engine::Color viewRensColorSafe{1, 1, 1, 0.3f};
  static inline const engine::Color viewRensColorUnSafe{1, 1, 1, 0.85f};
  static constexpr float kFaceTime = 0.4f;      // the turn into an observation
  static constexpr float kCornerTurnTime = 0.6f;
  static constexpr float kCloseTime = 0.4f;     // the cone folding up
  static constexpr float kColorTime = 0.3f;
  static constexpr float kRunDistance = 5, kRunTime = 1.5f, kRunDelay = 0.2f;
  static constexpr float kReachBeyond = 0.6f;  // how far past the player's feet an open cone reaches

  engine::Asset<engine::Template> modelTemplate;
  engine::Asset<engine::AnimatorController> rac;
  std::vector<engine::Ref<engine::SceneObject>> movePoints;
  engine::Ref<engine::SceneObject> viewArea;               // its forward axis is the line of sight
  std::vector<engine::Ref<engine::SceneObject>> viewRens;  // the cone's renderers; the first two are recoloured
  std::vector<TimeData> timeDataArr;
  float angleYRedRange = 10;
  float redAreaOpenTime = 0.6f;
  engine::Ref<engine::SceneObject> hint;
  engine::Ref<engine::ParticleSystem> hintPs;
  float ganTanHaoTime = 1;
  engine::Curve viewAreaTurnCurve = engine::Curve::EaseInOut();

  State currState = State::idle;
  engine::Ref<engine::Animator> mAnimator;
  int movePointIndex = 0, lastMovePointIndex = 0;
  float period = 0, patrolTimer = 0, timer = 0;
  int timeDataIndex = 0, timeDataSubIndex = 0;
  bool isMoveForward = false, isPatrolRotate = false, isViewAreaShowUp = false, isViewAreaTurn = false;
  bool isSafeArea = true, isShowHint = false, isFinished = false, isInit = false, isStartGame = false;
  engine::Tween rotateTween;

  void Init();
  void StartGame(bool isSecond);
  void Finish();
  void ShowHint();
  // The yaw of the current observation step: the bearing of the player plus the step's offset.
  float GetAngle() const;
  // Degrees between the line of sight and the player's eye.
  float SightAngle() const;
  // The cone is open and looking (not turning into place, opening or closing).
  bool IsLooking() const { return currState == State::observe && !isViewAreaShowUp; }

  // The colour a cone renderer is tinted with (the fan's tint, a plain fan's or a mesh's colour).
  static engine::Color ConeColor(engine::SceneObject& renderer);
  static void SetConeColor(engine::SceneObject& renderer, const engine::Color& color);

  static void Register(engine::TypeRegistry& registry);

 protected:
  void Start() override;
  void Update() override;
  void OnDestroyed() override;

 private:
  void ChangeState(State next);
  void Place();
  void UpdateIdle(float dt);
  void UpdatePatrol(float dt);
  void UpdateObserve(float dt);
  void EndObserve();
  void FinishCorner();
  void SetViewRenderColor(bool safe);
  void TurnTo(float yaw, float duration);
  // Lengthens a fan, never shortens it below its own radius, so it reaches the player.
  void ReachPlayer(engine::SceneObject& renderer);
  float SegmentYaw(int from, int to) const;
  float SegmentLength(int from, int to) const;
  engine::Vec3 PointPos(int i) const;
  const TimeData* Entry() const;

  engine::Vec3 viewAreaScale_{1};
  engine::Vec3 hintScale_{1};
  std::vector<engine::Tween> colorTweens_;
  std::map<const engine::SceneObject*, float> fanRadius_;  // each fan's own radius
  engine::Tween coneTween_, runTween_;
};

}  // namespace lockup
