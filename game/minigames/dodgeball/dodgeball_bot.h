#pragma once
// Plays dodgeball for `lockup --autoplay` through the pointer, as a good player would, from what
// the screen shows, each decision landing a person's reaction time later. Throwing mode: presses
// on the touch area once a ball is in the hand, drags until the aim line leads the runner nearest
// the far line (of those running straight on) by the time the release takes, releases. Running mode: holds a finger down and
// slides it to steer off the ground marker of a coming throw or the line of a ball in the air
// (read from where the ball is drawn, frame to frame), weaving across the course while neither is.

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "game/flow/mini_game_kind.h"
#include "game/minigames/person_reaction.h"

namespace engine {
class Engine;
class SceneObject;
}  // namespace engine

namespace lockup {

class Runner;
class ZaRenManager;

class DodgeballBot : public AutoplayBot {
 public:
  void Update(engine::Engine& engine) override;
  std::string Summary() const override;

 private:
  void Throw(engine::Engine& engine, ZaRenManager& m, engine::Vec2 touch);
  void Steer(engine::Engine& engine, ZaRenManager& m, engine::Vec2 touch);
  void Down(engine::Engine& engine, engine::Vec2 at);
  void Move(engine::Engine& engine, engine::Vec2 to);
  void Up(engine::Engine& engine);

  bool held_ = false;
  engine::Vec2 pointer_{0, 0};
  int throws_ = 0;
  int dodged_ = 0;
  struct Seen {
    engine::Ref<engine::SceneObject> ball;
    engine::Vec3 at;  // where it was drawn the frame before
    bool passed;      // behind the runner
  };
  PersonReaction reaction_;
  std::vector<Seen> seen_;
  int side_ = 1;     // the way the runner weaves while nothing is in the air
  float want_ = 0;   // the way the finger steers, as decided a reaction ago
  float planned_ = 0;
  bool pressPlanned_ = false, releasePlanned_ = false;
  bool thrown_ = false;
  double markerSeenAt_ = -1;  // when the ground marker showing now came up  // released, and the ball not yet seen leaving the hand
};

}  // namespace lockup
