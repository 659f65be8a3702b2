#pragma once
// The photo screen: the three sketches of the postures asked, the three photo slots under them
// with their right and wrong marks, the viewfinder where a new photo first shows, the shutter
// button, and the first level's tutorial hand and swipe gesture.

#include <vector>

#include "engine/core/ref.h"
#include "engine/tween/tween.h"
#include "game/minigames/mini_game.h"
#include "game/screens/ui_base.h"

namespace engine {
class Image;
class RawImage;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class UIPaiZhao : public UIBase {
  LOCKUP_COMPONENT(UIPaiZhao)

 public:
  static constexpr float kFirstMark = 1.1f;  // after the third photo
  static constexpr float kAfterRight = 0.3f, kAfterWrong = 0.9f;
  static constexpr float kRedDelay = 0.4f, kRedFade = 0.6f;

  std::vector<engine::Ref<engine::Image>> standards;
  std::vector<engine::Ref<engine::Image>> reds;
  std::vector<engine::Ref<engine::RawImage>> ris;
  engine::Ref<engine::SceneObject> hint;
  std::vector<engine::Ref<engine::Image>> gous;
  engine::Ref<engine::SceneObject> quJingKuang;
  engine::Ref<engine::SceneObject> hand;
  engine::Ref<engine::SceneObject> gesture;
  engine::Ref<engine::SceneObject> btn;
  bool hasHide = false;

  void Init() override;
  // Bound to the shutter button.
  void PaiZhao();
  void SetStandard(int i, int s);
  void ShowHint();
  void ShowGesture();
  void HideHint();
  void ShowGous(const std::vector<bool>& matchArr);
  void ShowPhoto(int index);
  void TryHideGesture();

  static void Register(engine::TypeRegistry& registry);

 private:
  void Swing(float fromX, float toX);
  minigame::PulsingHint pulse_;
  engine::Tween gestureMove_, handPulse_;
  engine::Vec2 gestureRest_{0, 0};
  bool gestureRestKnown_ = false;
};

}  // namespace lockup
