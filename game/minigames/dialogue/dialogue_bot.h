#pragma once
// Plays the interrogation for `lockup --autoplay` as a player who knows the script: once the
// interrogator's line has typed out and both answers have popped in, it reads the line and the
// two labels, finds them in the level's dialogue and taps, a reaction time later, the answer
// from which a win is fewest answers away.

#include <string>

#include "game/flow/mini_game_kind.h"
#include "game/minigames/person_reaction.h"

namespace lockup {

class DuiHua;

// Answers from `answer` to a won ending on the best path, or -1 when no win can be reached.
int AnswersToWin(const DuiHua* answer);

class DialogueBot : public AutoplayBot {
 public:
  void Update(engine::Engine& engine) override;
  std::string Summary() const override;

 private:
  PersonReaction reaction_;
  bool answered_ = false;  // this offer of answers has been tapped
  int answers_ = 0;
};

}  // namespace lockup
