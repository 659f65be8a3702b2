#pragma once
// Adds the click sound to a tapped button.

#include "game/screens/ui_listener.h"

namespace engine {
class TypeRegistry;
}

namespace lockup {

class AudioButton : public UIListener {
  LOCKUP_COMPONENT(AudioButton)

 public:
  void OnClick(PointerEventData& e) override;
  static void Register(engine::TypeRegistry& registry);
};

}  // namespace lockup
