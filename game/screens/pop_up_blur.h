#pragma once
// Blurs the world behind the pop-ups: while one of `popUps` is open, every camera that draws the
// world onto the screen under this canvas's camera runs a MyBlur (its own when the level placed
// one, else one made here with `blurShader` and `downSample`), and when the last one closes the
// blurs are switched off again. Runs that draw nothing (headless) never blur.

#include <vector>

#include "engine/content/asset.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class MyBlur;
class Shader;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class UIBase;

class PopUpBlur : public engine::Component {
  LOCKUP_COMPONENT(PopUpBlur)

 public:
  std::vector<engine::Ref<UIBase>> popUps;
  engine::Asset<engine::Shader> blurShader;
  int downSample = 4;

  // Some pop-up of the list is open.
  bool AnyOpen() const;
  // The blurs switched on now.
  const std::vector<engine::Ref<engine::MyBlur>>& blurred() const { return blurred_; }

  static void Register(engine::TypeRegistry& registry);

 protected:
  // After the screens changed in the frame's updates, before the cameras draw.
  void LateUpdate() override;
  void OnDisable() override;

 private:
  void BlurBehind();
  void Unblur();
  std::vector<engine::Ref<engine::MyBlur>> blurred_;
};

}  // namespace lockup
