/*
 * Adjusts interface components to the screen and the scene as they come alive. Awake stores the
 * scene's match value and fits once; Update fits again only when the screen size has changed.
 */
#include "engine/ui/screen_fit.h"

#include "engine/content/registry.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace engine {

void MyCanvasScaler::Awake() {
  cs = object().GetComponent<CanvasScaler>();
  // Read before Fit, which overwrites the value.
  if (cs) sceneMatch_ = cs->matchWidthOrHeight;
  Fit();
}

void MyCanvasScaler::Update() {
  const Screen& s = engine().Get<Screen>();
  if (s.width != fittedWidth_ || s.height != fittedHeight_) Fit();
}

void MyCanvasScaler::Fit() {
  const Screen& s = engine().Get<Screen>();
  fittedWidth_ = s.width;
  fittedHeight_ = s.height;
  // 960 x 1280 gives 1 < 1.33 and matches the height; 720 x 1600 gives 1.25 < 1 and keeps the
  // scene's match.
  isMatchHeight_ = float(s.height) / 1280 < float(s.width) / 720;
  if (cs) cs->matchWidthOrHeight = isMatchHeight_ ? 1 : sceneMatch_;
}

void MyCanvasScaler::MatchWidth() {
  // Does nothing unless the height is being matched, so the scene's own value survives.
  if (isMatchHeight_ && cs) cs->matchWidthOrHeight = 0;
}

void MyCanvasScaler::RevertMatch() {
  if (isMatchHeight_ && cs) cs->matchWidthOrHeight = 1;
}

void RaycastTarget::Start() {
  if (hasSettled) return;
  if (auto* g = object().GetComponent<Graphic>()) g->raycastTarget = true;
}

void RegisterScreenFit(TypeRegistry& registry) {
  registry.Register<MyCanvasScaler>().Method("MatchWidth", &MyCanvasScaler::MatchWidth).Method("RevertMatch", &MyCanvasScaler::RevertMatch);
  registry.Register<RaycastTarget>().Field("hasSettled", &RaycastTarget::hasSettled);
}

}  // namespace engine
