#pragma once
// A stand-in kind for the test that adding a kind needs nothing outside its folders: a fire
// drill, won by ringing the bell once; the level asset says how many rings it takes.

#include "game/minigames/mini_game.h"

namespace engine {
class TypeRegistry;
}

namespace lockup {

class DrillManager : public MiniGame<DrillManager> {
  LOCKUP_COMPONENT(DrillManager)

 public:
  int rings = 1;  // rings of the bell to win
  int rung = 0;

  void Ring();

  static void Register(engine::TypeRegistry& registry);
};

// The drill's screen: one big bell button.
class UIDrill : public UIBase {
  LOCKUP_COMPONENT(UIDrill)

 public:
  void OnBtnBellClick();
};

}  // namespace lockup
