/*
 * Switches the parts of the cup shuffle's screen: Init starts with the banners and the hint off,
 * each banner pops when asked for, and the hint pulses from ShowHint until HideHint.
 */
#include "game/minigames/cups/ui_huan_wei_zhi.h"

#include "engine/content/registry.h"

namespace lockup {

void UIHuanWeiZhi::Init() {
  UIBase::Init();
  for (engine::SceneObject* o : {nice.get(), unluck.get(), hint.get()})
    if (o) o->SetActive(false);
}

void UIHuanWeiZhi::ShowNice() {
  if (nice) minigame::PopBanner(*nice, 0.6f, true);
}

void UIHuanWeiZhi::ShowUnluck() {
  if (unluck) minigame::PopBanner(*unluck, 0.6f, false);
}

void UIHuanWeiZhi::ShowHint() {
  hasHide = false;
  pulse_.Show(hint.get());
}

void UIHuanWeiZhi::HideHint() {
  // Once a hide has begun, hasHide turns further calls away until ShowHint clears it.
  if (hasHide || !hint || !hint->activeSelf()) return;
  hasHide = true;
  pulse_.Hide(*this, hint.get());
}

void UIHuanWeiZhi::Register(engine::TypeRegistry& registry) {
  registry.Register<UIHuanWeiZhi>()
      .Inherits<UIBase>(registry)
      .Field("nice", &UIHuanWeiZhi::nice)
      .Field("unluck", &UIHuanWeiZhi::unluck)
      .Field("hint", &UIHuanWeiZhi::hint)
      .Field("hasHide", &UIHuanWeiZhi::hasHide);
}

}  // namespace lockup
