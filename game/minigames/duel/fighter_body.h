#pragma once
// The body both duel fighters share: the model with its controller, the hand that holds the
// object, and trigger colliders on the head and chest bones that report hits.

#include <functional>

#include "engine/content/asset.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {
class Animator;
class AnimatorController;
class Collider;
class SceneObject;
struct Template;
}  // namespace engine

namespace lockup {

class BaseBehaviour;

struct FighterBody {
  // Sized for our humanoid rig, whose bones run along +y: the head ball sits on the skull, the
  // chest box covers the rib cage from the waist to the shoulders.
  static constexpr float kHeadRadius = 0.24f;
  static inline const engine::Vec3 kHeadCenter{0, 0.17f, 0};
  static inline const engine::Vec3 kChestSize{0.5f, 0.5f, 0.34f};
  static inline const engine::Vec3 kChestCenter{0, 0.02f, 0};

  engine::Ref<engine::SceneObject> model;
  engine::Ref<engine::Animator> anim;
  engine::Ref<engine::SceneObject> hand;   // "Bone001"
  engine::Ref<engine::SceneObject> head;   // "Bip001 Head"
  engine::Ref<engine::SceneObject> chest;  // "Bip001 Spine1"

  // The model as a child of the owner, its controller installed, the bones found and the hit
  // colliders added; false (and an error naming the owner) when the model or a bone is missing.
  bool Build(BaseBehaviour& owner, const engine::Asset<engine::Template>& modelTemplate,
             const engine::Asset<engine::AnimatorController>& rac, std::function<void(engine::Collider&)> onHit);
};

}  // namespace lockup
