#include "game/lockup.h"

namespace lockup {

engine::GameDefinition Definition() {
  engine::GameDefinition game;
  game.title = "Lockup";
  game.dataFolderName = "lockup";
  game.mainScene = "Main";
  game.install = [](engine::Engine&, const engine::EngineSetup&) {};
  return game;
}

}  // namespace lockup
