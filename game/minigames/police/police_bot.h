#pragma once
// Plays the police search for `lockup --autoplay` through the pointer, as a careful person does:
// with no cone drawn and no warning on the screen it holds the finger down, drags the view
// towards the nearest officer not yet greyed, and keeps him under the reticle; when the red
// warning or a cone shows it lets go, a reaction time later, and waits for the cone to go.

#include <string>

#include "engine/core/math.h"
#include "game/flow/mini_game_kind.h"
#include "game/minigames/person_reaction.h"

namespace lockup {

class JingChaCtrl;
class ZhaoJingChaManager;

class PoliceBot : public AutoplayBot {
 public:
  // A drag covers this fraction of the target's offset from the screen's centre (the view turns
  // about 8 degrees per such fraction of a pixel, so most of the way), once the view has settled:
  // the target drifts across the screen slower than kSettle reference pixels a second.
  static constexpr float kGain = 0.1f, kSettle = 250;

  void Update(engine::Engine& engine) override;
  std::string Summary() const override;

  // A cone is drawn or the warning is up.
  static bool Danger(const ZhaoJingChaManager& m);
  // The officer not yet greyed whose drawn centre is nearest the screen's centre, or none.
  static JingChaCtrl* Nearest(ZhaoJingChaManager& m, engine::Vec2 centre);
  // The drag that brings a target drawn at `off` from the reticle (in pixels; `lastOff` a frame
  // ago, dt seconds) under it, or none while the view still turns. refPerPixel: reference
  // pixels per screen pixel.
  static engine::Vec2 DragToward(engine::Vec2 off, engine::Vec2 lastOff, float dt, float refPerPixel);

 private:
  PersonReaction reaction_;
  bool pressing_ = false, wantPress_ = false;
  engine::Vec2 finger_{0, 0};
  engine::Vec2 lastOff_{0, 0};
  int looks_ = 0, pullBacks_ = 0;
};

}  // namespace lockup
