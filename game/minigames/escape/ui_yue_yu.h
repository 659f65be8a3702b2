#pragma once
// The escape's screen: the clock that empties and shakes harder as time runs out, the tap hint
// and the time-out banner.

#include "engine/core/ref.h"
#include "engine/tween/tween.h"
#include "game/screens/ui_base.h"

namespace engine {
class Image;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class UIYueYu : public UIBase {
  LOCKUP_COMPONENT(UIYueYu)

 public:
  // The dial never empties below this share.
  static constexpr float kMinFill = 0.07f;

  engine::Ref<engine::Image> progress;
  engine::Ref<engine::SceneObject> hint;
  engine::Ref<engine::SceneObject> clock;
  engine::Ref<engine::SceneObject> timeout;
  float scale = 1;
  bool hasHide = false;

  void Init() override;
  void ShowHint();
  void HideHint();
  void SetFillProgress(float p);
  void ShakeClock();
  void ShowTimeout();

  static void Register(engine::TypeRegistry& registry);

 private:
  engine::Tween hintPulse_, shake_;
};

}  // namespace lockup
