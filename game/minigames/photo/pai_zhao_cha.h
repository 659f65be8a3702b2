#pragma once
// The prisoner at the height chart: the player's prisoner in his equipped skin, holding his name
// board in one hand; he turns to the side he is asked and sparkles at every photo.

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
class Transform;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class PaiZhaoCha : public BaseBehaviour {
  LOCKUP_COMPONENT(PaiZhaoCha)

 public:
  engine::Asset<engine::Template> modelTemplate;
  engine::Asset<engine::AnimatorController> rac;
  engine::Asset<engine::Template> paiZi;
  engine::Ref<engine::ParticleSystem> successPs;
  engine::Ref<engine::Animator> anim;
  engine::Ref<engine::SceneObject> rightHandRoot, leftHandRoot;
  engine::Ref<engine::SceneObject> paizi;
  // Our rig's hands: the right hand's holding bone, and the left hand.
  std::string rightHandBone = "Bone001";
  std::string leftHandBone = "Bip001 L Hand";
  // The board in the right hand at the start.
  engine::Vec3 boardPosition{0, 0, 0};
  engine::Vec3 boardRotation{0, 0, 0};

  engine::Animator* GetAnima() const { return anim.get(); }
  // The animation trigger of a turn; a hand given takes the board, keeping where it is.
  void Turn(const std::string& trigger, engine::SceneObject* hand);
  void TakeAPhoto();

  static void Register(engine::TypeRegistry& registry);

 protected:
  void Start() override;
};

}  // namespace lockup
