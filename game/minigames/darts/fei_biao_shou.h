#pragma once
// The throwing hand: it flicks forward on a throw (the held dart gone), and when darts remain it
// draws back with a new dart and is ready again 1.1 s after the throw.

#include "engine/core/ref.h"
#include "game/base/base_behaviour.h"

namespace engine {
class TypeRegistry;
}

namespace lockup {

class FeiBiaoShou : public BaseBehaviour {
  LOCKUP_COMPONENT(FeiBiaoShou)

 public:
  static constexpr float kFlick = 60;  // degrees about the hand's forward axis

  engine::Ref<engine::SceneObject> shou;     // the hand
  engine::Ref<engine::SceneObject> feiBiao;  // the dart held in the hand
  engine::Ref<engine::SceneObject> point;    // where thrown darts start

  bool CanShoot() const { return canShoot_; }
  void Shoot();
  void Suo();
  void Revert();

  static void Register(engine::TypeRegistry& registry);

 private:
  void Turn(float degrees, float duration);
  bool canShoot_ = true;
};

}  // namespace lockup
