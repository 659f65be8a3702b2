#pragma once
// The line-matching screen: the touch area over the whiteboard, the pulsing hint, the tutorial
// (an example line with a hand drawing it, on the first line-matching level only) and the
// success banner.

#include "engine/core/ref.h"
#include "engine/tween/tween.h"
#include "game/screens/ui_base.h"

namespace engine {
class RectTransform;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class UILianXian : public UIBase {
  LOCKUP_COMPONENT(UILianXian)

 public:
  static inline const engine::Vec2 kHandFrom{-48, -25}, kHandTo{146, -25};
  static constexpr float kHandTime = 1.6f;

  engine::Ref<engine::SceneObject> nice;  // the success banner
  engine::Ref<engine::SceneObject> hint;
  engine::Ref<engine::SceneObject> line;  // the tutorial's example line
  engine::Ref<engine::RectTransform> hand;
  bool hasHide = false;

  void Init() override;
  void ShowNice();
  void ShowHint();
  void HideHint();
  // This level is the first line-matching level of the table.
  static bool IsTutorial();

  static void Register(engine::TypeRegistry& registry);

 private:
  engine::Tween hintPulse_, handMove_;
};

}  // namespace lockup
