#pragma once
// `lockup --show SCREEN`: opens one screen of the game in a window, for looking at the art
// (with --screenshot): main, game, win, loss, second, settings, rate, quit, progress, keychest,
// luckychest, store. The level flow runs as usual up to the main screen; then the screen is
// opened the way the game opens it (the level ends through the level flow's own calls).

#include <string>

#include "engine/core/component.h"

namespace engine {
class Engine;
}

namespace lockup {

class ScreenReview : public engine::Component {
  LOCKUP_COMPONENT(ScreenReview)

 public:
  std::string screen;

  static bool Known(const std::string& screen);
  static void Start(engine::Engine& engine, const std::string& screen);

 protected:
  void Update() override;

 private:
  int step_ = 0;
  double playedAt_ = 0;
};

}  // namespace lockup
