#pragma once
// Dresses a character in a skin: the skin's model is created under the character and its skinned
// mesh is bound, by bone name, to the character's own skeleton, so it follows the character's
// animation. Outside the preview the character wears the equipped skin and follows every change.

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "game/base/base_behaviour.h"

namespace engine {
class TypeRegistry;
}

namespace lockup {

class CharaterSkin : public BaseBehaviour {
  LOCKUP_COMPONENT(CharaterSkin)

 public:
  engine::Ref<engine::SceneObject> currSkin;
  engine::Ref<engine::Animator> mAnimator;
  std::vector<engine::Ref<engine::SceneObject>> bones;
  bool isInit = false;
  bool isAddListenr = false;

  // Replaces the worn model with the model of that skin (the old one goes at the end of the frame).
  void ChangeSkin(int skinID);
  // The preview's character: counts as set up, neither dresses itself nor listens for changes.
  void InitInUI3D() { isInit = true; }

  // True when the name marks a skinned bone of the rig.
  static bool IsSkinBone(const std::string& name);
  static void Register(engine::TypeRegistry& registry);

 protected:
  void Start() override;
  void OnDestroyed() override;

 private:
  void CollectBones();
  void Init();

  bool bonesCollected_ = false;
  int listener_ = 0;
};

}  // namespace lockup
