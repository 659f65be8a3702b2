#pragma once
// The police search's screen: the reticle in the middle with its progress fill and found mark,
// the red warning overlay that fades in when an officer notices the player, and the press hint.

#include "engine/core/ref.h"
#include "engine/tween/tween.h"
#include "game/minigames/mini_game.h"
#include "game/screens/ui_base.h"

namespace engine {
class Image;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class UIZhaoJingCha : public UIBase {
  LOCKUP_COMPONENT(UIZhaoJingCha)

 public:
  static constexpr float kRedFadeTime = 1.4f;
  static constexpr float kRedKeepTime = 2.4f;

  engine::Ref<engine::SceneObject> aim;
  engine::Ref<engine::SceneObject> green;
  engine::Ref<engine::Image> aimProgress;
  engine::Ref<engine::Image> redArea;
  engine::Ref<engine::SceneObject> hint;
  engine::Tween tweener;
  double lastShowTime = -10;

  void Init() override;
  void Close() override;
  void ShowPoint(int cur, int max);
  void TryShowAim(bool flag);
  void SetAimProgress(float progress);
  void TryShowRedArea();
  void TryRevertRedArea();
  void HideRedArea();
  void ShowHint();
  void HideHint();
  bool RedAreaShown() const;

  static void Register(engine::TypeRegistry& registry);

 private:
  engine::Tween hintPulse_;
};

}  // namespace lockup
