#pragma once
// The prisoner behind the cups: he holds up the cup over the coin, puts it down, and answers the
// player's choice. His model is made the first time he is asked to do anything.

#include "engine/content/asset.h"
#include "engine/core/ref.h"
#include "game/base/base_behaviour.h"
#include "game/base/msg_center.h"

namespace engine {
class Animator;
class AnimatorController;
struct Template;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class HuanWeiZhiCha : public BaseBehaviour {
  LOCKUP_COMPONENT(HuanWeiZhiCha)

 public:
  engine::Asset<engine::Template> modelTemplate;
  engine::Asset<engine::AnimatorController> rac;
  engine::Ref<engine::Animator> anim;

  // Puts the cup down (trigger "Fang").
  void SetFang(int index);
  // The pose that faces cup index (float "FangType" = index x 0.5).
  void SetFangPose(int index);
  void Win(const std::any& obj);
  void Lose(const std::any& obj);

  static void Register(engine::TypeRegistry& registry);

 protected:
  void Start() override;
  void OnDestroyed() override;

 private:
  engine::Animator* Anim();
  MsgCenter::HandlerId onWin_, onLose_;
};

}  // namespace lockup
