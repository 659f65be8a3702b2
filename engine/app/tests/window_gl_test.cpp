// The window under Xvfb: what its events do to the engine.
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/app/window.h"
#include "engine/core/engine.h"

namespace engine {
namespace {

void Send(Uint8 event) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

TEST(Window, AHiddenWindowPausesTheGameUntilItShowsAgain) {
  ASSERT_EQ(SDL_Init(0), 0) << SDL_GetError();
  auto window = Window::Open("test", 64, 96);
  ASSERT_TRUE(window);
  struct Case {
    const char* what;
    bool pausedBefore;  // someone else (an advertisement) paused the game first
    bool pausedAfter;
  } cases[] = {{"playing", false, false}, {"behind an advertisement", true, true}};
  for (const Case& c : cases) {
    Engine engine;
    window->Pump(engine);  // the window's own start-up events
    engine.SetFocus(true);
    engine.SetPaused(c.pausedBefore);
    Send(SDL_WINDOWEVENT_HIDDEN);
    EXPECT_TRUE(window->Pump(engine));
    EXPECT_TRUE(engine.paused()) << c.what;
    if (!c.pausedBefore) {
      EXPECT_FALSE(engine.focused()) << c.what;
    }
    Send(SDL_WINDOWEVENT_SHOWN);
    window->Pump(engine);
    EXPECT_EQ(engine.paused(), c.pausedAfter) << c.what;
    EXPECT_TRUE(engine.focused()) << c.what;
  }
  window.reset();
  SDL_Quit();
}

}  // namespace
}  // namespace engine
