#pragma once
// Plays the money throw for `lockup --autoplay` through the pointer input from what the screen
// shows, as a careful player does: leans out only while no "!" stands over an officer and no
// open cone points near the player or sweeps towards him, holds the finger so the reticle sits on
// the next unpaid inmate until he is paid, and pulls back when that changes. Each decision to
// lean out or pull back lands a person's reaction time later.

#include <map>
#include <string>

#include "engine/core/math.h"
#include "game/flow/mini_game_kind.h"
#include "game/minigames/person_reaction.h"

namespace lockup {

class JingChaController;
class YuYouCtrl;
class ZhaoYuYouManager;

class MoneyBot : public AutoplayBot {
 public:
  // Degrees beyond an officer's sight range that still count as too near.
  static constexpr float kSightMargin = 8;
  // An open cone turning towards the player within this many degrees is a danger too.
  static constexpr float kSweepWatch = 45;
  // An inmate's half width and half height, metres: the scale of a person's aim error.
  static constexpr float kHalfWidth = 0.3f, kHalfHeight = 0.8f;
  static constexpr double kReaim = 1.0;  // seconds between a person's corrections of his aim

  void Update(engine::Engine& engine) override;
  std::string Summary() const override;

 private:
  // No "!" shows and no open cone points near the player or sweeps towards him.
  bool Safe(const ZhaoYuYouManager& m);

  PersonReaction reaction_;
  bool pressing_ = false;
  bool wantPress_ = false;  // what the last decision was
  bool measured_ = false;
  engine::Vec2 finger_{0, 0};
  engine::Vec2 offset_{0, 0};  // from the finger to the reticle, in screen pixels
  std::map<const JingChaController*, float> lastAngle_;  // each open cone's bearing off the player
  int leans_ = 0, pullBacks_ = 0;
  const YuYouCtrl* aimedAt_ = nullptr;
  engine::Vec2 aimError_{0, 0};
  double reaimAt_ = 0;
};

}  // namespace lockup
