#pragma once
// The settings pop-up (sound and vibration switches) and the one-time rating request.

#include "engine/core/ref.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/screens/ui_base.h"

namespace engine {
class TypeRegistry;
}

namespace lockup {

class UISettings : public UIBase {
  LOCKUP_COMPONENT(UISettings)

 public:
  engine::Ref<engine::SceneObject> btnSoundOn, btnSoundOff, btnVibroOn, btnVibroOff;
  // The sound row's icon ("icon_sound_on" / "icon_sound_off") and the game's version line.
  engine::Ref<engine::Image> soundIcon;
  engine::Ref<engine::Text> versionText;
  bool isSoundOn = true;
  bool isVibroOn = true;

  void Init() override;
  void OnBtnBackClick() { Close(); }
  void OnBtnSoundClick();
  void OnBtnVibroClick();
  static void Register(engine::TypeRegistry& registry);

 private:
  void Refresh();
};

class UIRate : public UIBase {
  LOCKUP_COMPONENT(UIRate)

 public:
  engine::Ref<engine::SceneObject> page1, page2;

  void Init() override;
  void OnBtnYesClick();
  void OnBtnNoClick() { Close(); }
  void OnBtnSubmitClick();
  static void Register(engine::TypeRegistry& registry);
};

}  // namespace lockup
