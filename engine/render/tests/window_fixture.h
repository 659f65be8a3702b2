#pragma once
// An engine whose render module draws into a small window (these tests run under Xvfb).
#include <SDL.h>

#include <cstdint>
#include <memory>

#include "engine/app/window.h"
#include "engine/render/camera.h"
#include "fixture.h"

namespace engine::testing {

struct WindowEngine {
  // No window (no display): window and engine stay null.
  WindowEngine(const char* title, int size, uint64_t seed = 3) {
    EXPECT_EQ(SDL_Init(0), 0) << SDL_GetError();
    window = Window::Open(title, size, size);
    if (!window) return;
    engine = std::make_unique<Engine>(seed);
    Screen& screen = engine->Get<Screen>();
    screen.width = window->pixelWidth();
    screen.height = window->pixelHeight();
    InstallContent(*engine, {ContentDir()});
    EngineSetup setup;
    setup.headless = false;
    setup.screenWidth = screen.width;
    setup.screenHeight = screen.height;
    InstallRender(*engine, setup);
  }
  // A camera at `position` turned by `euler`, orthographic, clearing to `background`.
  Camera& Eye(Vec3 position, Vec3 euler, float halfHeight, Color background) {
    SceneObject& eye = engine->scene().CreateObject("Eye");
    eye.transform().SetLocalPosition(position);
    eye.transform().SetLocalEulerAngles(euler);
    Camera* cam = eye.AddComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = halfHeight;
    cam->clearFlags = CameraClearFlags::SolidColor;
    cam->backgroundColor = background;
    return *cam;
  }
  ~WindowEngine() {
    engine.reset();
    window.reset();
    SDL_Quit();
  }
  std::unique_ptr<Window> window;
  std::unique_ptr<Engine> engine;
};

}  // namespace engine::testing
