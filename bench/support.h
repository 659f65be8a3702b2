#pragma once
// Shared by the benchmarks: the main scene's start (bench/main_scene.h), and timing whole frames
// in a window.
#include <benchmark/benchmark.h>

#include <functional>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include "bench/main_scene.h"
#include "engine/app/window.h"
#include "engine/render/render_system.h"

namespace bench {

// Each iteration: events, one engine frame (after `before`), the swap, and the GPU finishing it.
inline void TimeWindowFrames(benchmark::State& state, engine::Window& window, engine::Engine& engine,
                             const std::function<void()>& before = {}) {
  for (auto _ : state) {
    if (before) before();
    window.Pump(engine);
    engine.Frame(engine::kSimulatedFrame);
    window.Swap();
    glFinish();
  }
  const engine::RenderStats& s = engine.Get<engine::RenderSystem>().stats();
  state.counters["draws"] = s.drawCalls;
  state.counters["triangles"] = s.triangles;
}

}  // namespace bench
