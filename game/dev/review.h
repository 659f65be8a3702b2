#pragma once
// `lockup --show SCREEN`: opens one screen of the game in a window, for looking at the art
// (with --screenshot): main, game, play, win, loss, second, settings, rate, quit, progress, keychest,
// luckychest, store. The level flow runs as usual up to the main screen; then the screen is
// opened the way the game opens it (the level ends through the level flow's own calls). "play"
// lets the level's kind bot play it, through the pointer, to its end.

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "game/flow/mini_game_kind.h"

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
  std::unique_ptr<AutoplayBot> bot_;
  double playedAt_ = 0;
};

}  // namespace lockup
