/*
 * Opens an SDL window with an OpenGL context, passes its events to the engine as input, focus and
 * pause, and reads the drawn picture back for saving as a PNG. An off-screen window is a small
 * hidden one that exists for its context, with a framebuffer object of the requested size beside
 * it. A non-zero fbo_ marks that mode, and the size, swap and read methods branch on it. The GL
 * calls rely on the context made in Open being current.
 */
#include "engine/app/window.h"

#include <memory>

#include <SDL.h>

#include "engine/app/platform.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/render/gl_dialect.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace engine {

// Returns null on any failure. Once the Window object exists, an early return runs its destructor,
// which frees whatever was made so far and gives back the video subsystem.
std::unique_ptr<Window> Window::Open(const std::string& title, int width, int height, bool offscreen) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    log::Error("No window: ", SDL_GetError());
    return nullptr;
  }
  // SDL applies the context and buffer attributes when the window is created, so they have to be
  // set before that.
  platform::SetContextAttributes();
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

  // Fit a tall window on a short desktop, keeping its shape (an off-screen one needs no room).
  SDL_DisplayMode mode;
  if (!offscreen && SDL_GetDesktopDisplayMode(0, &mode) == 0 && mode.h > 0 && height > mode.h * 9 / 10) {
    // The height is limited to nine tenths of the desktop and the width shrinks by the same
    // factor: 720x1280 on a desktop 1000 high gives a factor of 0.703 and a window of 506x900.
    float fit = float(mode.h) * 0.9f / float(height);
    width = int(float(width) * fit);
    height = int(float(height) * fit);
  }
  std::unique_ptr<Window> w(new Window());
  const Uint32 flags = offscreen ? SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN
                                 : SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  // Off-screen, the window's own size does not matter, because the picture's size is that of the
  // framebuffer made below.
  w->window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                offscreen ? 64 : width, offscreen ? 64 : height, flags);
  if (!w->window_) {
    log::Error("No window: ", SDL_GetError());
    return nullptr;
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    log::Error("No OpenGL context: ", SDL_GetError());
    return nullptr;
  }
  SDL_GL_SetSwapInterval(1);
  // Needs the context, which SDL made current when it created it.
  if (offscreen && !w->MakeOffscreenTarget(width, height)) return nullptr;
  log::Info("OpenGL ", reinterpret_cast<const char*>(glGetString(GL_VERSION)), " on ",
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  return w;
}

bool Window::MakeOffscreenTarget(int width, int height) {
  GLint largest = 0;
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &largest);
  // Refused before anything is allocated, so a size that is zero, negative or beyond the GPU's
  // limit gets a clear message.
  if (width <= 0 || height <= 0 || width > largest || height > largest) {
    log::Error("No off-screen picture of ", width, "x", height, ": the largest this GPU draws is ", largest);
    return false;
  }
  glGenRenderbuffers(1, &color_);
  glBindRenderbuffer(GL_RENDERBUFFER, color_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  // Depth and stencil share one buffer with the same 24 and 8 bits that Open asks of a visible
  // window.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    log::Error("No off-screen picture of ", width, "x", height, ": the framebuffer is incomplete");
    // The GL objects made above stay in their fields, and the destructor deletes them when Open
    // gives up the window.
    return false;
  }
  offscreenWidth_ = width;
  offscreenHeight_ = height;
  return true;
}

// The order matters: the GL objects go while their context still exists, then the context, then
// the window. The last call matches the SDL_InitSubSystem in Open.
Window::~Window() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (color_) glDeleteRenderbuffers(1, &color_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int Window::pixelWidth() const {
  if (fbo_) return offscreenWidth_;
  int w, h;
  // The drawable size is in pixels and can be larger than the window's size in points on a
  // high-density display.
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int Window::pixelHeight() const {
  if (fbo_) return offscreenHeight_;
  int w, h;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

// Run once per frame to bring the engine up to date with the window. It returns false when a quit
// was asked for, but still handles the rest of the queue first.
bool Window::Pump(Engine& engine) {
  Input& input = engine.Get<Input>();
  Screen& screen = engine.Get<Screen>();
  int ww, wh;
  SDL_GetWindowSize(window_, &ww, &wh);
  // Refreshed at every call, so a resized window reaches the game, and set before the events
  // because toScreen reads it.
  screen.width = pixelWidth();
  screen.height = pixelHeight();
  // Window points to drawable pixels, origin at the bottom left.
  auto toScreen = [&](int x, int y) {
    // In a window of 360x640 points with 720x1280 pixels, the point (100, 50) becomes (200, 1180):
    // both scales are 2, and y is counted from the bottom. A window without size falls back to a
    // scale of 1.
    float sx = ww > 0 ? float(screen.width) / float(ww) : 1.0f;
    float sy = wh > 0 ? float(screen.height) / float(wh) : 1.0f;
    return Vec2(float(x) * sx, float(screen.height) - float(y) * sy);
  };
  SDL_Event e;
  bool open = true;
  if (platform::TakeBackRequest()) input.PushKey(Key::Back);
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT: open = false; break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) engine.SetFocus(true);
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) engine.SetFocus(false);
        // A hidden window (a page's tab in the background) pauses as a phone's background does;
        // a pause of someone else's (an advertisement) is left to them.
        if (e.window.event == SDL_WINDOWEVENT_HIDDEN && !engine.paused()) {
          // Remembers that the pause was made here. Without this flag the window's return would
          // also end a pause that was already in force when it was hidden.
          pausedWhileHidden_ = true;
          engine.SetFocus(false);
          engine.SetPaused(true);
        }
        if (e.window.event == SDL_WINDOWEVENT_SHOWN && pausedWhileHidden_) {
          pausedWhileHidden_ = false;
          engine.SetPaused(false);
          engine.SetFocus(true);
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) {
          mouseDown_ = true;
          input.Push({PointerPhase::Down, 0, toScreen(e.button.x, e.button.y)});
        }
        break;
      case SDL_MOUSEBUTTONUP:
        // A release counts only after a press seen here, so the game gets downs and ups in pairs.
        if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
          mouseDown_ = false;
          input.Push({PointerPhase::Up, 0, toScreen(e.button.x, e.button.y)});
        }
        break;
      case SDL_MOUSEMOTION:
        // Movement without the button held is dropped, so the mouse acts like a finger, which has
        // no position while lifted.
        if (mouseDown_) input.Push({PointerPhase::Move, 0, toScreen(e.motion.x, e.motion.y)});
        break;
      case SDL_KEYDOWN:
        // Key repeats are skipped, so holding Escape sends one Back.
        if (e.key.keysym.sym == SDLK_ESCAPE && !e.key.repeat) input.PushKey(Key::Back);
        break;
      default: break;
    }
  }
  return open;
}

void Window::Swap() {
  // An off-screen picture stays in its framebuffer, so there is nothing to present.
  if (!fbo_) SDL_GL_SwapWindow(window_);
}

void Window::SetSwapInterval(int interval) {
  // Drivers without every interval fall back to waiting for each refresh.
  if (SDL_GL_SetSwapInterval(interval) != 0) SDL_GL_SetSwapInterval(1);
}

// Fills rgba with tightly packed rows, top row first. For a visible window it reads the back
// buffer, so it must be called after drawing and before Swap, which leaves that buffer's content
// undefined.
bool Window::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const {
  width = pixelWidth();
  height = pixelHeight();
  rgba.assign(size_t(width) * size_t(height) * 4, 0);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glReadBuffer(fbo_ ? GL_COLOR_ATTACHMENT0 : GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  // GL rows start at the bottom; PNG rows at the top.
  size_t row = size_t(width) * 4;
  std::vector<uint8_t> line(row);
  // Swaps rows from the outside in. With a height of 5, rows 0 and 4 and rows 1 and 3 change
  // places, and row 2 stays.
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* a = rgba.data() + size_t(y) * row;
    uint8_t* b = rgba.data() + size_t(height - 1 - y) * row;
    std::copy(a, a + row, line.data());
    std::copy(b, b + row, a);
    std::copy(line.data(), line.data() + row, b);
  }
  // Blending can leave any alpha in the buffer, so it is set to opaque to keep the saved picture
  // from having see-through parts.
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  // GL keeps an error until it is asked for, so one raised by an earlier call also gives false
  // here.
  return glGetError() == GL_NO_ERROR;
}

bool WritePng(const std::string& file, const std::vector<uint8_t>& rgba, int width, int height) {
  // The last argument is the length of a row in bytes, so the rows must be packed without gaps, as
  // ReadPixels leaves them.
  if (!stbi_write_png(file.c_str(), width, height, 4, rgba.data(), width * 4)) {
    log::Error("Could not write the screenshot ", file);
    return false;
  }
  return true;
}

}  // namespace engine
