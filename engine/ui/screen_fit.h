#pragma once
// Small interface components:
// - MyCanvasScaler: on a screen wider than the 720 x 1280 portrait reference, switches the
//   CanvasScaler on its object to matching the height (so a layout made for tall phones fits a
//   tablet); MatchWidth and RevertMatch change it for a while and back. A window that changes
//   its shape is fitted again (back to the scene's match when it is no longer wider).
// - RaycastTarget: makes the Graphic on its object receive pointer hits when it starts, unless
//   the scene has settled it (hasSettled).

#include "engine/core/component.h"

namespace engine {

class CanvasScaler;
class TypeRegistry;

class MyCanvasScaler : public Component {
  LOCKUP_COMPONENT(MyCanvasScaler)
 public:
  CanvasScaler* cs = nullptr;

  bool IsMatchHeight() const { return isMatchHeight_; }
  void MatchWidth();
  void RevertMatch();

 protected:
  void Awake() override;
  void Update() override;

 private:
  void Fit();
  bool isMatchHeight_ = false;
  float sceneMatch_ = 0;
  int fittedWidth_ = 0, fittedHeight_ = 0;
};

class RaycastTarget : public Component {
  LOCKUP_COMPONENT(RaycastTarget)
 public:
  bool hasSettled = false;

 protected:
  void Start() override;
};

void RegisterScreenFit(TypeRegistry& registry);

}  // namespace engine
