#pragma once
// The duel's screen: the "nice" banner of a won wave, a dodge banner for every object flown past
// (in turn), the dodge hint with its moving hand, the throw-back hint and the row of wave points.

#include <vector>

#include "engine/core/ref.h"
#include "engine/tween/tween.h"
#include "game/screens/ui_base.h"

namespace engine {
class Image;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class UIDuoZiDan : public UIBase {
  LOCKUP_COMPONENT(UIDuoZiDan)

 public:
  static constexpr float kHintAfter = 1;     // the dodge hint shows this long after the screen
  static constexpr float kHideAfter = 0.5f;  // hints go this long after a touch
  static constexpr float kUnluckFade = 1.2f;  // the loss cue stays this long before it fades

  engine::Ref<engine::Image> nice;
  engine::Ref<engine::Image> unluck;  // the loss cue, up until the result screen
  engine::Ref<engine::SceneObject> hint;
  std::vector<engine::Ref<engine::Image>> omgs;
  engine::Ref<engine::SceneObject> hint2;
  int index = 0;
  engine::Ref<engine::SceneObject> gesture;  // the hand; its parent is shown and hidden with it
  bool hasHide1 = false, hasHide2 = false;

  void Init() override;
  void Close() override;
  void ShowPoint(int cur, int max);
  void ShowNice();
  // The loss cue: the "OUCH!" banner and a sad sting as the defender falls.
  void ShowUnluck();
  void ShowOmg();
  void ShowHint();
  void HideHint();
  void ShowHint2();

  static void Register(engine::TypeRegistry& registry);

 private:
  void Pop(engine::Image* banner);
  engine::SceneObject* GestureParent() const;
  engine::Tween hintPulse_, hint2Pulse_, gestureMove_;
};

}  // namespace lockup
