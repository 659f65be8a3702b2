#pragma once
// Plays dodgeball for `lockup --autoplay` through the pointer, as a good player would. Throwing
// mode: presses on the touch area, drags until the aim line leads the runner nearest the far
// line, releases. Running mode: holds a finger down and slides it to steer off the line of any
// ball in the air, weaving across the course while none is.

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "game/flow/mini_game_kind.h"

namespace engine {
class Engine;
class SceneObject;
}  // namespace engine

namespace lockup {

class Runner;
class ZaRenManager;

// The yaw and pitch (degrees, in the manager's aim terms) that send a ball launched at `speed`
// from `from` through `to` on the low arc; false when the ball cannot reach it.
bool AimAt(const engine::Vec3& from, const engine::Vec3& to, float speed, float gravity, float& yaw, float& pitch,
           float& flightTime);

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
  std::vector<engine::Ref<engine::SceneObject>> passed_;  // balls already behind the runner
  int side_ = 1;  // the way the runner weaves while nothing is in the air
  int waitFrames_ = 0;
};

}  // namespace lockup
