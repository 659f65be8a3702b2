/*
 * Runs each step's optional callback before its own work, with Show switching the object on before
 * Init and Back ending in Close.
 */
#include "game/screens/ui_base.h"

#include "engine/core/scene_object.h"

namespace lockup {

void UIBase::Show() {
  if (onShow) onShow();
  object().SetActive(true);
  Init();
}

void UIBase::Init() {
  if (onInit) onInit();
}

void UIBase::Back() {
  if (onBack) onBack();
  Close();
}

void UIBase::Close() {
  if (onClose) onClose();
  object().SetActive(false);
}

bool UIBase::isOpen() const { return object().activeInHierarchy(); }

}  // namespace lockup
