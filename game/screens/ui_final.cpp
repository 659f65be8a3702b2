#include "game/screens/ui_final.h"

#include "engine/content/registry.h"

namespace lockup {

void UIFinal::Show(bool win, bool offerSecondChance) {
  isWin = win;
  secondChance = offerSecondChance;
  UIBase::Show();
}

void UIFinal::Register(engine::TypeRegistry& registry) { registry.Register<UIFinal>().Inherits<UIBase>(registry); }

}  // namespace lockup
