#pragma once
// The rubbish throw's screen: the pieces left ("x5"), the bins filled (the shared row of dots),
// the drag hint and the praise labels after a catch.

#include <vector>

#include "engine/core/ref.h"
#include "game/minigames/mini_game.h"
#include "game/screens/ui_base.h"

namespace engine {
class Text;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class AimLineCtrl;

class UIRengZhiTuan : public UIBase {
  LOCKUP_COMPONENT(UIRengZhiTuan)

 public:
  std::vector<engine::Ref<engine::SceneObject>> hintLabelArr;
  engine::Ref<AimLineCtrl> aimLineCtrl;
  engine::Ref<engine::Text> laJiCount;
  engine::Ref<engine::SceneObject> hint;
  bool hasHide = false;

  void Init() override;
  void Close() override;
  void SetLaJiCount(int count);
  void ShowPoint(int cur, int max);
  void ShowHint();
  void HideHint();
  void ShowHintLabel();

  static void Register(engine::TypeRegistry& registry);

 private:
  minigame::PulsingHint pulse_;
};

}  // namespace lockup
