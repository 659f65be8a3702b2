#include "engine/ui/screen_fit.h"

#include "engine/content/registry.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace engine {

void MyCanvasScaler::Awake() {
  cs = object().GetComponent<CanvasScaler>();
  const Screen& s = engine().Get<Screen>();
  if (float(s.height) / 1280 < float(s.width) / 720) {
    isMatchHeight_ = true;
    if (cs) cs->matchWidthOrHeight = 1;
  }
}

void MyCanvasScaler::MatchWidth() {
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
