#pragma once
// The cup shuffle's screen: the banners for a right and a wrong cup, and the hint that asks the
// player to choose once the shuffle has ended.

#include "engine/core/ref.h"
#include "game/minigames/mini_game.h"
#include "game/screens/ui_base.h"

namespace engine {
class TypeRegistry;
}

namespace lockup {

class UIHuanWeiZhi : public UIBase {
  LOCKUP_COMPONENT(UIHuanWeiZhi)

 public:
  engine::Ref<engine::SceneObject> nice, unluck, hint;
  bool hasHide = false;

  void Init() override;
  void ShowNice();
  void ShowUnluck();
  void ShowHint();
  void HideHint();

  static void Register(engine::TypeRegistry& registry);

 private:
  minigame::PulsingHint pulse_;
};

}  // namespace lockup
