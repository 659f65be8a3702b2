/*
 * Drives two small screens: a start-up bar that Init empties and StartProgress fills before
 * closing, and a quit dialog whose yes button asks the engine to quit.
 */
#include "game/screens/ui_loading.h"

#include "engine/content/registry.h"
#include "engine/ui/image.h"
#include "game/base/tween_extension.h"

namespace lockup {

void UILoading::Init() {
  UIBase::Init();
  if (engine::Image* bar = progress.get()) bar->fillAmount = 0;
}

void UILoading::StartProgress() {
  if (engine::Image* bar = progress.get()) TweenExtension::DOFill(*bar, 0, 1, 1);
  // Leaves the full bar up for 0.1 s after the fill; the screen closes even when no bar is set.
  Invoke([this] { Close(); }, 1.1f);
}

void UILoading::Register(engine::TypeRegistry& registry) {
  registry.Register<UILoading>().Inherits<UIBase>(registry).Field("progress", &UILoading::progress);
}

void UIExit::Init() {
  UIBase::Init();
  if (engine::SceneObject* p = page.get()) TweenExtension::DOScaleBig(p->transform(), 0.4f);
}

void UIExit::OnBtnYesClick() { engine().RequestQuit(); }

void UIExit::Register(engine::TypeRegistry& registry) {
  registry.Register<UIExit>()
      .Inherits<UIBase>(registry)
      .Field("page", &UIExit::page)
      .Method("OnBtnYesClick", &UIExit::OnBtnYesClick)
      .Method("OnBtnNoClick", &UIExit::OnBtnNoClick);
}

}  // namespace lockup
