#pragma once
// The bottle in the middle of the five prisoners: it spins four whole turns and stops pointing
// at one of the five places around it, 72 degrees apart in its turning order.

#include <vector>

#include "engine/core/curve.h"
#include "game/base/base_behaviour.h"

namespace engine {
class TypeRegistry;
}

namespace lockup {

class SpinBottle : public BaseBehaviour {
  LOCKUP_COMPONENT(SpinBottle)

 public:
  static constexpr float kSpinTime = 2;
  static constexpr float kFullTurns = 1440;

  engine::Curve curve = engine::Curve::EaseInOut();
  int pNum = 5;
  float inter = 72;
  float angle = 0;  // the heading, degrees from the start
  int playerIndex = 0;
  std::vector<int> pArr{1, 1, 1, 1, 1};  // 1: the place holds a live candidate

  void SetPlayerInfo(std::vector<int> arr, int index);
  // Spins onto the player's place (isPlayer) or onto a candidate AI place drawn at random;
  // returns the player's place, or the index of the AI runner standing at the chosen place.
  int Spin(bool isPlayer);
  // The place the bottle stops at for a draw r (0..pNum-1), or -1 when no place is a candidate.
  int Pick(int r) const;
  // The AI runner's index at place t, under the placing rule that skips the player's place.
  int AIIndexAt(int t) const { return t > playerIndex ? t - 1 : t; }

  static void Register(engine::TypeRegistry& registry);

 private:
  void TurnTo(int place);
};

}  // namespace lockup
