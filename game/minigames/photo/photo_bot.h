#pragma once
// Plays the posture photo for `lockup --autoplay` as a person does: it reads the sketch of the
// next photo (front, or the side its profile faces), looks which way the prisoner stands, swipes
// him round one step at a time until the two agree, and presses the shutter; after each photo it
// waits until the photo has landed in its slot. Each decision lands a reaction time later.

#include <string>

#include "engine/core/math.h"
#include "game/flow/mini_game_kind.h"
#include "game/minigames/person_reaction.h"

namespace lockup {

class PaiZhaoManager;
class UIPaiZhao;

class PhotoBot : public AutoplayBot {
 public:
  static constexpr int kSwipeFrames = 6;
  static constexpr float kSwipeStep = 30;  // pixels a frame

  void Update(engine::Engine& engine) override;
  std::string Summary() const override;

  // The posture the prisoner is drawn in (-1 facing screen left, 0 the camera, +1 screen right);
  // 2 while he is still turning.
  static int Facing(const PaiZhaoManager& m);
  // The posture sketch i of the screen asks for.
  static int Asked(const UIPaiZhao& page, int i);

 private:
  enum class Wait { None, Turn, Photo };
  int swipeFrame_ = -1;  // frames into a swipe, or -1
  float swipeDir_ = 0;
  engine::Vec2 swipeAt_{0, 0};
  Wait wait_ = Wait::None;
  int waitFrom_ = 0;     // the facing or photo count the wait started at
  int waitFrames_ = 0;
  int photos_ = 0, swipes_ = 0;
  PersonReaction reaction_;
};

}  // namespace lockup
