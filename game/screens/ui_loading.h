#pragma once
// The loading screen at start-up: a bar that fills in one second, then the screen closes.

#include "engine/core/ref.h"
#include "game/screens/ui_base.h"

namespace engine {
class Image;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class UILoading : public UIBase {
  LOCKUP_COMPONENT(UILoading)

 public:
  engine::Ref<engine::Image> progress;

  void Init() override;
  void StartProgress();
  static void Register(engine::TypeRegistry& registry);
};

// The quit dialog.
class UIExit : public UIBase {
  LOCKUP_COMPONENT(UIExit)

 public:
  engine::Ref<engine::SceneObject> page;

  void Init() override;
  void OnBtnYesClick();
  void OnBtnNoClick() { Close(); }
  static void Register(engine::TypeRegistry& registry);
};

}  // namespace lockup
