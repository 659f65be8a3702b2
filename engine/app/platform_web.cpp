#include <emscripten.h>
#include <emscripten/html5.h>

#include <SDL.h>

#include "engine/app/platform.h"

namespace engine::platform {

namespace {
std::function<bool()> g_frame;
std::function<void()> g_done;
bool g_back = false;

void OneFrame() {
  if (g_frame()) {
    EM_ASM({ if (Module.onGameFrame) Module.onGameFrame(); });  // the page counts drawn frames
    return;
  }
  emscripten_cancel_main_loop();
  auto done = std::move(g_done);
  g_frame = nullptr;
  done();
  EM_ASM(if (Module.onGameEnded) Module.onGameEnded(););
}
}  // namespace

void SetContextAttributes() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
}

void RunMainLoop(std::function<bool()> frame, std::function<void()> done) {
  g_frame = std::move(frame);
  g_done = std::move(done);
  // Once a displayed frame; the stack of the caller is left behind (the loop owns what it needs).
  emscripten_set_main_loop(OneFrame, 0, 1);
}

bool TakeBackRequest() {
  bool back = g_back;
  g_back = false;
  return back;
}

}  // namespace engine::platform

// The page's back gesture (web/index.html calls it on the browser's history "back").
extern "C" EMSCRIPTEN_KEEPALIVE void lockup_back() { engine::platform::g_back = true; }
