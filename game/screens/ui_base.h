#pragma once
// The base of every screen: shown and closed by switching its object on and off, refilled by
// Init() each time it is shown, with optional callbacks for each step.

#include <functional>

#include "game/base/base_behaviour.h"

namespace lockup {

class UIBase : public BaseBehaviour {
  LOCKUP_COMPONENT(UIBase)

 public:
  using Callback = std::function<void()>;
  Callback onShow, onInit, onBack, onClose;

  virtual void Show();
  virtual void Init();
  virtual void Back();
  virtual void Close();
  bool isOpen() const;
};

}  // namespace lockup
