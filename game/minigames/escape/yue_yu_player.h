#pragma once
// The escaping prisoner: hides beside a spot, steps out of cover and runs to the next spot,
// where he hides on the other side.

#include "engine/content/asset.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/tween/tween.h"
#include "game/base/base_behaviour.h"

namespace engine {
class Animator;
class AnimatorController;
struct Template;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class YueYuPlayer : public BaseBehaviour {
  LOCKUP_COMPONENT(YueYuPlayer)

 public:
  engine::Asset<engine::Template> modelTemplate;
  engine::Asset<engine::AnimatorController> rac;
  float speed = 3;       // units per second
  float sideOffset = 1;  // the step out of cover

  engine::Ref<engine::Animator> anim;
  bool IsMoving = false;
  bool hasInited = false;
  bool isLeft = true;
  bool isLose = false;

  void Init(bool left);
  void MoveToNext(engine::Vec3 nextPos, bool isLast, bool isGetKey);
  void MoveToLose(engine::Vec3 nextPos);
  void Lose(bool force);
  void Win();
  void TryLook();
  void Hide();

  // The model (the first child), which turns while the prisoner runs.
  engine::Transform* Model() const;
  // Where the step out of cover ends, from the present position.
  engine::Vec3 OutOfCover() const;
  // Seconds a move to nextPos takes from cover.
  float MoveTime(engine::Vec3 nextPos) const;

  static void Register(engine::TypeRegistry& registry);

 protected:
  void OnDestroyed() override;

 private:
  void Run(engine::Vec3 nextPos);
  void FaceForward();
  engine::Tween s;  // the current movement sequence
};

}  // namespace lockup
