/*
 * Counts rings of the bell and wins once `rings` is reached; the button's click finds the manager
 * through Instance(), and rings after the game is over are ignored.
 */
#include "drill/drill_manager.h"

#include "engine/content/registry.h"

namespace lockup {

void DrillManager::Ring() {
  if (GameOver()) return;
  if (++rung >= rings) Win();
}

void UIDrill::OnBtnBellClick() {
  if (DrillManager* m = DrillManager::Instance()) m->Ring();
}

void DrillManager::Register(engine::TypeRegistry& registry) {
  registry.Register<DrillManager>().Field("rings", &DrillManager::rings);
  registry.Register<UIDrill>().Inherits<UIBase>(registry).Method("OnBtnBellClick", &UIDrill::OnBtnBellClick);
}

}  // namespace lockup
