#pragma once
// Plays the cup shuffle for `lockup --autoplay` as a watchful person does: it sees which cup comes
// down over the coin, follows that cup with its eyes through every swap (from frame to frame the
// cup it follows is the drawn cup nearest to where it last saw it), and once the hint asks it to
// choose, taps that cup a reaction time later.

#include <optional>
#include <string>

#include "engine/core/math.h"
#include "game/flow/mini_game_kind.h"
#include "game/minigames/person_reaction.h"

namespace lockup {

class HuanWeiZhiManager;

class CupsBot : public AutoplayBot {
 public:
  void Update(engine::Engine& engine) override;
  std::string Summary() const override;

  // Where a cup is drawn (its middle), in screen pixels; empty off screen.
  static std::optional<engine::Vec2> CupOnScreen(const HuanWeiZhiManager& m, int cup);

 private:
  std::optional<engine::Vec2> followed_;  // where the coin's cup was last seen
  bool tapped_ = false;
  double tappedAt_ = 0;
  static constexpr double kLookAgain = 1.0;  // seconds after a tap before the bot looks again
  PersonReaction reaction_;
};

}  // namespace lockup
