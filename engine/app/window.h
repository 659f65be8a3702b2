#pragma once
// The game's window: an SDL window with an OpenGL 3.3 core context (on a page, the canvas with
// WebGL 2), portrait and resizable. It turns SDL events into the engine's input (the mouse, or a
// touch, is finger 0; Escape, or a page's back gesture, is the back key) and pauses the game
// while the window is hidden.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace engine {

class Engine;

class Window {
 public:
  ~Window();
  // Null when no window can be made (no display); the reason is logged. An off-screen window
  // is hidden and draws into a framebuffer of exactly width x height, whatever the display's
  // size (screenshots); give framebuffer() to the renderer as its screen.
  static std::unique_ptr<Window> Open(const std::string& title, int width, int height, bool offscreen = false);

  // Feeds pending events to the engine. False once the window was closed.
  bool Pump(Engine& engine);
  void Swap();
  // Screen refreshes per shown frame (0: no wait, 1: every refresh, 2: every second one).
  void SetSwapInterval(int interval);
  // The framebuffer drawn into as the screen: 0 (the window's own) unless off-screen.
  uint32_t framebuffer() const { return fbo_; }
  // Drawable size in pixels (differs from the window size on high-DPI screens).
  int pixelWidth() const;
  int pixelHeight() const;
  // The last drawn frame as RGBA rows, top row first.
  bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const;

 private:
  Window() = default;
  bool MakeOffscreenTarget(int width, int height);
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool mouseDown_ = false;
  bool pausedWhileHidden_ = false;
  uint32_t fbo_ = 0, color_ = 0, depth_ = 0;  // off-screen target
  int offscreenWidth_ = 0, offscreenHeight_ = 0;
};

// Writes RGBA rows (top first) as a PNG; false with a logged reason on failure.
bool WritePng(const std::string& file, const std::vector<uint8_t>& rgba, int width, int height);

}  // namespace engine
