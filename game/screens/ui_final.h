#pragma once
// The result screen. Its three modes (win, loss, loss with a second chance) are opened by the
// level flow; the screen's content and routing are built with the result screen itself.

#include "game/screens/ui_base.h"

namespace engine {
class TypeRegistry;
}

namespace lockup {

class UIFinal : public UIBase {
  LOCKUP_COMPONENT(UIFinal)

 public:
  bool isWin = false;
  bool secondChance = false;

  void Show(bool win, bool offerSecondChance);
  static void Register(engine::TypeRegistry& registry);
};

}  // namespace lockup
