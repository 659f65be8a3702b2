#pragma once
// The escape's guard: walks a polyline path at constant speed, looks back on a schedule (a
// warning mark first), whistles when he catches the prisoner and leaves through the exit.

#include <vector>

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

class YuJing : public BaseBehaviour {
  LOCKUP_COMPONENT(YuJing)

 public:
  // From the warning: when he turns, when he sees, when the cone swings back, when he stops
  // seeing, when he walks on.
  static constexpr float kTurnAt = 1, kSeeAt = 1.5f, kUnturnAt = 2.9f, kUnseeAt = 3.2f, kWalkAt = 3.7f;
  static constexpr float kCatchCooldown = 2;

  struct PosInfo {
    engine::Vec3 position{0};
    engine::Vec3 direction{0, 0, 1};
  };

  engine::Asset<engine::Template> modelTemplate;
  engine::Asset<engine::AnimatorController> rac;
  std::vector<engine::Ref<engine::SceneObject>> movePoints;
  engine::Ref<engine::SceneObject> exitPos;
  engine::Ref<engine::SceneObject> viewArea;
  engine::Ref<engine::SceneObject> hint;
  engine::Ref<engine::ParticleSystem> hintPs;
  float Speed = 2;
  std::vector<float> turnBackTime;

  engine::Ref<engine::Animator> anim;
  engine::Ref<engine::SceneObject> entity;  // the model; its forward is where he faces
  std::vector<engine::Vec3> dirs;
  std::vector<float> lens;
  float totalLen = 0;
  float curDst = 0;
  PosInfo posInfo;
  bool IsMoving = false;
  bool IsTurnBack = false;
  double startTime = 0, curTime = 0;
  int index = 0;
  bool hasInited = false;
  bool isEnd = false;
  bool isMoveEnd = false;
  double lastFindTime = -1;

  engine::Transform* entityTrans() const;
  bool IsEnd() const { return isEnd; }

  void Init();
  void StartMove();
  void TurnBack();
  void EndTurnBack();
  void ShowHint();
  void FindPlayer(bool isForward);
  void GameEnd();
  void MoveToExitPos();
  PosInfo GetPosInfo(float d) const;

  static void Register(engine::TypeRegistry& registry);

 protected:
  void Update() override;
  void OnDestroyed() override;

 private:
  void Revert();
  void TurnView(float degrees, float duration);
  static bool GameLive();
  static bool GameIsOver();
  std::vector<engine::Vec3> points_;  // the path's corners, taken at set-up
};

}  // namespace lockup
