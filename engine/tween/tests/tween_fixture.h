#pragma once
// An engine with the tween module installed, stepped frame by frame.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/setup.h"
#include "engine/tween/module.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"

namespace engine::testing {

struct TweenWorld {
  explicit TweenWorld(uint64_t seed = 1) : engine(seed) {
    EngineSetup setup;
    setup.seed = seed;
    InstallTween(engine, setup);
  }
  SceneObject& Make(std::string name = "object") { return engine.scene().CreateObject(std::move(name)); }
  void Frames(int count, double dt) {
    for (int i = 0; i < count; ++i) engine.Frame(dt);
  }
  // Frames of dt until `seconds` of game time have passed.
  void Run(double seconds, double dt) { Frames(int(seconds / dt + 0.5), dt); }
  TweenManager& manager() { return engine.Get<TweenManager>(); }
  Engine engine;
};

using Log = std::vector<std::string>;

}  // namespace engine::testing
