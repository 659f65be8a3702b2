/*
 * Builds a headless engine with content and rendering installed, so a test can add objects, step
 * frames and inspect what would be drawn. The same size goes to Screen and to the render set-up,
 * which keeps the two in agreement.
 */
#pragma once
// A headless engine with content and the render module, for the render tests.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/content/registry.h"
#include "engine/content/template.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/setup.h"
#include "engine/render/module.h"
#include "engine/render/render_system.h"

namespace engine::testing {

inline std::filesystem::path ContentDir() {
  // The environment variable wins over the path compiled into the tests.
  if (const char* env = std::getenv("LOCKUP_CONTENT")) return env;
  return LOCKUP_TEST_CONTENT;
}

struct RenderEngine {
  explicit RenderEngine(int width = 720, int height = 1280, std::vector<std::filesystem::path> extraRoots = {})
      : engine(11) {
    Screen& screen = engine.Get<Screen>();
    screen.width = width;
    screen.height = height;
    // The caller's roots stay ahead of the shared content in the list.
    extraRoots.push_back(ContentDir());
    InstallContent(engine, extraRoots);
    EngineSetup setup;
    setup.headless = true;
    setup.screenWidth = width;
    setup.screenHeight = height;
    InstallRender(engine, setup);
  }
  // The position is local, so under a parent it is an offset from that parent.
  SceneObject& Make(const std::string& name, Vec3 position = {0, 0, 0}, Transform* parent = nullptr) {
    SceneObject& o = engine.scene().CreateObject(name, parent);
    o.transform().SetLocalPosition(position);
    return o;
  }
  void Frame(double dt = 1.0 / 60.0) { engine.Frame(dt); }
  RenderSystem& render() { return engine.Get<RenderSystem>(); }
  Resources& resources() { return engine.Get<Resources>(); }
  Engine engine;
};

}  // namespace engine::testing
