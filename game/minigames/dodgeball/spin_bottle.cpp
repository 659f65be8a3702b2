/*
 * Chooses a place around the bottle and turns the bottle to it. Spin takes the player's place or
 * draws a candidate, and TurnTo animates the turn and records the new heading.
 */
#include "game/minigames/dodgeball/spin_bottle.h"

#include "engine/content/registry.h"
#include "engine/tween/tween.h"
#include "game/services/platform.h"

namespace lockup {

void SpinBottle::SetPlayerInfo(std::vector<int> arr, int index) {
  pArr = std::move(arr);
  playerIndex = index;
}

// Scans onward from r with wraparound: with the player at 0 and place 1 empty, a draw of 0 gives
// place 2, which is AI runner 1.
int SpinBottle::Pick(int r) const {
  for (int k = 0; k < pNum; ++k) {
    const int t = (r + k) % pNum;
    if (t != playerIndex && size_t(t) < pArr.size() && pArr[size_t(t)] == 1) return t;
  }
  return -1;
}

int SpinBottle::Spin(bool isPlayer) {
  if (isPlayer) {
    TurnTo(playerIndex);
    return playerIndex;
  }
  const int t = Pick(engine().random().Range(0, pNum));
  if (t < 0) return playerIndex;
  TurnTo(t);
  return AIIndexAt(t);
}

// Going from place 2 to 3 turns 216 + 1440 - 144 = 1512 degrees. The heading is stored at once,
// before the tween ends.
void SpinBottle::TurnTo(int place) {
  const float by = inter * float(place) + kFullTurns - angle;
  engine::Tweens::Rotate(transform(), {0, by, 0}, kSpinTime, engine::RotateMode::WorldAxisAdd)
      .SetEase(curve)
      .Bind(*GO)
      .OnComplete([] { Platform::Vibrate(30, 15); });
  angle = inter * float(place);
}

void SpinBottle::Register(engine::TypeRegistry& registry) {
  registry.Register<SpinBottle>()
      .Field("curve", &SpinBottle::curve)
      .Field("pNum", &SpinBottle::pNum)
      .Field("inter", &SpinBottle::inter)
      .Field("angle", &SpinBottle::angle)
      .Field("playerIndex", &SpinBottle::playerIndex)
      .Field("pArr", &SpinBottle::pArr);
}

}  // namespace lockup
