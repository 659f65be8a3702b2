#pragma once
// Shared by the benchmarks: the main scene's start (bench/main_scene.h), and timing whole frames
// in a window.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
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
  auto processCpu = [] {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + 1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
  };
  const double cpuBefore = processCpu();
  for (auto _ : state) {
    if (before) before();
    window.Pump(engine);
    engine.Frame(engine::kSimulatedFrame);
    window.Swap();
    glFinish();
  }
  const engine::RenderStats& s = engine.Get<engine::RenderSystem>().stats();
  // The whole process's CPU per frame, the driver's rasteriser threads included.
  state.counters["all_cpu_ms"] = 1000.0 * (processCpu() - cpuBefore) / double(std::max<int64_t>(state.iterations(), 1));
  state.counters["draws"] = s.drawCalls;
  state.counters["triangles"] = s.triangles;
}

}  // namespace bench
