#pragma once
// For the game's tests in a window (under Xvfb): the whole game on its main scene in a small
// window, stepped a simulated frame at a time.

#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>

#include "engine/app/app.h"
#include "engine/app/window.h"
#include "engine/content/scene_manager.h"
#include "engine/prefs/prefs.h"
#include "engine/testing/support.h"
#include "game/lockup.h"

namespace lockup::testing {

struct GameInAWindow {
  // `level`: the stored level the game opens on (0: a new player's).
  GameInAWindow(const char* title, int width, int height, int level = 0) {
    EXPECT_EQ(SDL_Init(0), 0) << SDL_GetError();
    window = engine::Window::Open(title, width, height);
    if (!window) return;
    if (level) engine::Prefs::Open(dir.path() / "prefs.db")->SetInt("CurLevel", level);
    engine::EngineSetup setup;
    setup.contentRoots = engine::DefaultContentRoots();
    setup.dataDir = dir.path();
    setup.host = "none";
    setup.headless = false;
    setup.screenWidth = window->pixelWidth();
    setup.screenHeight = window->pixelHeight();
    game = engine::CreateEngine(setup, Definition());
    if (!game->Get<engine::SceneManager>().LoadSceneNow("Main")) game.reset();
  }
  ~GameInAWindow() {
    if (game) game->Shutdown();
    game.reset();
    window.reset();
    SDL_Quit();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      game->Frame(engine::kSimulatedFrame);
      window->Swap();
    }
  }

  engine::testing::TempDir dir;  // before the game, which opens the store in it
  std::unique_ptr<engine::Window> window;
  std::unique_ptr<engine::Engine> game;
};

}  // namespace lockup::testing
