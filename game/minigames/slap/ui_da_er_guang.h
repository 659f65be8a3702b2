#pragma once
// The slap fight's screen: both rows of hearts with their blood bursts, the dial whose sprite
// shows the zones of the next attempt, the swinging needle, the grade banners and the tap hint.

#include <vector>

#include "engine/core/ref.h"
#include "engine/tween/tween.h"
#include "engine/ui/sprite.h"
#include "game/screens/ui_base.h"

namespace engine {
class Image;
class ParticleSystem;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class LeftRightPointer;

class UIDaErGuang : public UIBase {
  LOCKUP_COMPONENT(UIDaErGuang)

 public:
  std::vector<engine::Ref<engine::Image>> xue1, xue2;  // the player's and the opponent's hearts
  engine::Ref<LeftRightPointer> lrp;
  engine::Ref<engine::SceneObject> zhiZhen;  // the needle, shown while the player may slap
  engine::Ref<engine::SceneObject> hint;
  engine::Ref<engine::Image> unluck, good, perfect;
  engine::Ref<engine::Image> biaoPanImage;
  std::vector<engine::Sprite> biaoPanArr;  // one per attempt; the last serves all later ones
  std::vector<engine::Ref<engine::ParticleSystem>> bloodPs1, bloodPs2;  // one per lost heart
  bool hasHide = false;

  void Init() override;
  void SetBiaoPan(int index);
  void ShowHint();
  void HideHint();
  // The banner of a grade: 0 unluck, 1 good, 2 perfect.
  void ShowOmg(int atk);

  static void Register(engine::TypeRegistry& registry);

 private:
  engine::Tween hintPulse_;
};

}  // namespace lockup
