#pragma once
// The player's prisoner, seen only in the ending scene: he cheers a won interrogation and hangs
// his head at a lost one. He wears the equipped skin.

#include "engine/content/asset.h"
#include "engine/core/ref.h"
#include "game/base/base_behaviour.h"

namespace engine {
class Animator;
class AnimatorController;
struct Template;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class DuiHuaCha : public BaseBehaviour {
  LOCKUP_COMPONENT(DuiHuaCha)

 public:
  engine::Asset<engine::Template> modelTemplate;
  engine::Asset<engine::AnimatorController> rac;
  engine::Ref<engine::Animator> anim;
  bool hasInited = false;

  void Init();
  void Win();
  void Lose();

  static void Register(engine::TypeRegistry& registry);
};

}  // namespace lockup
