#pragma once
// What the level flow asks of the screens. The screen registry answers it, so the flow never
// includes the screens' code.

#include <functional>

#include "engine/core/ref.h"

namespace engine {
class Component;
}

namespace lockup {

class LevelScreens {
 public:
  virtual ~LevelScreens() = default;

  // The loading screen, shown at start-up.
  virtual void ShowLoading() = 0;
  // Fills the loading bar; onClosed runs when the loading screen has gone.
  virtual void StartLoadingProgress(std::function<void()> onClosed) = 0;
  // Closes the mini-game page and opens the main screen.
  virtual void ShowMainPage() = 0;
  // Closes the mini-game page and the in-game overlay and opens the result screen.
  virtual void ShowResult(bool win, bool secondChance) = 0;

  // The screens of the scene now running; none once they are gone.
  static LevelScreens* Current();
  // Called by the screen registry as it wakes.
  static void Set(engine::Component* screens);

 private:
  static inline engine::Ref<engine::Component> current_;
};

}  // namespace lockup
