/*
 * Runs the loop on the caller's stack, so RunMainLoop returns only after done() has run; the
 * context attributes must be set before the window is created.
 */
#include "engine/app/platform.h"

#include <SDL.h>

namespace engine::platform {

void SetContextAttributes() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
}

void RunMainLoop(std::function<bool()> frame, std::function<void()> done) {
  while (frame()) {
  }
  done();
}

bool TakeBackRequest() { return false; }

}  // namespace engine::platform
