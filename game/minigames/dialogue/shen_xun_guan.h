#pragma once
// The police interrogator across the table: looks about between lines (never the same look twice
// in a row, and only from his idle pose), and takes the ending in his own way.

#include <memory>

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

// The model made from `modelTemplate` under `owner` with its placement reset, and its animator
// given `rac`; none when the template is missing (logged).
engine::Animator* SpawnCharacter(BaseBehaviour& owner, const engine::Asset<engine::Template>& modelTemplate,
                                 const engine::Asset<engine::AnimatorController>& rac);

class ShenXunGuan : public BaseBehaviour {
  LOCKUP_COMPONENT(ShenXunGuan)

 public:
  static constexpr const char* kBaton = "fanren05_jingGun";

  engine::Asset<engine::Template> modelTemplate;
  engine::Asset<engine::AnimatorController> rac;
  engine::Ref<engine::Animator> anim;
  bool hasInited = false;
  float lastLookTime = -10;  // game time of the last look
  int lastRandom = -1;       // the last look chosen

  void Init();
  void Look();
  void EndLook();
  void Win();
  void Lose();

  static void Register(engine::TypeRegistry& registry);
};

}  // namespace lockup
