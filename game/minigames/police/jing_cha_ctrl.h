#pragma once
// A police officer of the police search. He stands, or walks to and fro between two points,
// pausing at each end and turning round. Watched under the reticle he gains progress; after his
// turn delay of watching he notices the player: he turns to face him and sweeps his two-part view
// cone onto him, white turning red, holds it there for a second (looking out then loses) and turns
// back. Found (progress past his progress time), he is greyed and notices no more.

#include <vector>

#include "engine/content/asset.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/tween/tween.h"
#include "game/base/base_behaviour.h"

namespace engine {
class Animator;
class AnimatorController;
class SkinnedMeshRenderer;
struct Template;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class JingChaCtrl : public BaseBehaviour {
  LOCKUP_COMPONENT(JingChaCtrl)

 public:
  static constexpr float kEndPause = 1;      // at a patrol end, before the turn
  static constexpr float kEndTurnTime = 0.6f;
  static constexpr float kFaceTime = 0.4f;   // the turn to the player and back
  static constexpr float kSweepTime = 1;     // the cone sweeping onto the player
  static constexpr float kWatchingTime = 1;  // the cone resting on him
  static constexpr float kCenterHeight = 1.2f;
  static inline const engine::Color kGray{0.5f, 0.5f, 0.5f, 1};
  static inline const engine::Color kConeWhite{1, 1, 1, 1};
  static inline const engine::Color kConeRed{1, 0.1f, 0.08f, 1};

  engine::Asset<engine::Template> modelTemplate;
  engine::Asset<engine::AnimatorController> rac;
  bool isMove = false;
  std::vector<engine::Ref<engine::SceneObject>> movePoints;
  engine::Ref<engine::SceneObject> viewArea;
  engine::Ref<engine::SceneObject> ganTanHao;
  std::vector<engine::Ref<engine::SceneObject>> viewRens;  // the cone's two parts
  float turnDelay = 1;
  float progressTime = 4;
  float curProgressTime = 0;
  float watchTime = 0;
  engine::Quat startRotation{1, 0, 0, 0};
  engine::Vec3 viewStartAngle{0};
  engine::Ref<engine::Animator> anim;
  engine::Ref<engine::SkinnedMeshRenderer> smr;
  bool isGray = false, hasInited = false;
  bool isMoveForward = true;
  engine::Vec3 moveDir{0, 0, 1};
  float moveSpeed = 1;
  float moveDst = 0, moveTime = 0, period = 0;
  engine::Tween rotateTween;
  bool startWatch = false;
  bool isLook = false;
  float watchScale = 1;
  bool isWatching = false;

  void Init();
  void AddProgress(float time);
  float Progress() const { return progressTime > 0 ? curProgressTime / progressTime : 1; }
  engine::Vec3 Center() const;
  // The cone is drawn (sweeping or resting).
  bool ConeShown() const;

  static void Register(engine::TypeRegistry& registry);

 protected:
  void Start() override;
  void Update() override;
  void OnDestroyed() override;

 private:
  void WatchStep1();
  void WatchStep2();
  void WatchStep3();
  void TurnAround();
  void TurnTo(const engine::Quat& to, float duration);
  void SetConeColor(const engine::Color& color);
  bool Decided() const;

  engine::Tween coneTurn_, coneScale_, coneColor_;
};

}  // namespace lockup
