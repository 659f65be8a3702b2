#pragma once
// Plays the slap fight for `lockup --autoplay` as a good player does, from what the screen shows:
// it watches the drawn needle swing, and since its tap lands a person's reaction time after it
// decides, it taps when the needle will be near the centre that much later (the needle's speed is
// judged from how far it moved since the last frame, and where it turns from the widest angle it
// has been drawn at: a slow reaction on a fast needle waits for the swing back). It reads the
// grade of each slap off the banner that pops up.

#include <string>

#include "engine/core/ref.h"
#include "game/flow/mini_game_kind.h"
#include "game/minigames/person_reaction.h"

namespace engine {
class SceneObject;
}

namespace lockup {

class SlapBot : public AutoplayBot {
 public:
  // Degrees from the centre within which the bot wants its tap to land.
  static constexpr float kAim = 5;
  // A needle turning slower than this (degrees a second) stands still; faster, it was reset.
  static constexpr float kStill = 10, kJump = 1000;

  void Update(engine::Engine& engine) override;
  std::string Summary() const override;

  // The needle's drawn angle in degrees, 0 straight up, from its object's rotation.
  static float DrawnAngle(const engine::SceneObject& needle);
  // Where a needle swinging between -amplitude and +amplitude stands after it has run `angle`
  // degrees on from the centre, turning at the ends (no turning for amplitude 0).
  static float Turned(float angle, float amplitude);

 private:
  void ReadBanners();
  PersonReaction reaction_;
  bool seen_ = false;
  float lastAngle_ = 0;
  float amplitude_ = 0;  // the widest angle the needle has been drawn at since it showed
  double lastTime_ = 0;
  bool bannerShown_[3] = {false, false, false};
  int grades_[3] = {0, 0, 0};
};

}  // namespace lockup
