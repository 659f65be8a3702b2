// Rendering costs. In a window (run under Xvfb: xvfb-run -a -s "-screen 0 1080x1920x24"):
// a frame of the demo scene beside a bare window that only clears and swaps, and start-up to the
// first drawn frame for both. Headless: the renderer's own work on the null device (collecting,
// culling, sorting, skinning, particles, lines), and particle simulation alone.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "bench/support.h"
#include "engine/app/app.h"
#include "engine/app/window.h"
#include "engine/content/scene_manager.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_system.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

constexpr int kWidth = 720, kHeight = 1280;

// The demo content lives beside the game's: <source>/tests/content.
fs::path DemoContent() { return DefaultContentRoots().front().parent_path() / "tests" / "content"; }

std::unique_ptr<Window> OpenWindow(benchmark::State& state) {
  log::SetStderrEnabled(false);
  auto w = Window::Open("render bench", kWidth, kHeight);
  log::SetStderrEnabled(true);
  if (!w) state.SkipWithError("no display (run under xvfb-run)");
  return w;
}

std::unique_ptr<Engine> DemoEngine(bool headless, int width, int height) {
  EngineSetup setup;
  setup.contentRoots = ContentRootsFor(DemoContent());
  setup.headless = headless;
  setup.screenWidth = width;
  setup.screenHeight = height;
  auto engine = CreateEngine(setup, GameDefinition{});
  bool ok = engine->Get<SceneManager>().LoadSceneNow("Demo");
  if (!ok) return nullptr;
  return engine;
}

// The floor: clear the window and swap.
void BM_Render_BareWindowFrame(benchmark::State& state) {
  auto window = OpenWindow(state);
  if (!window) return;
  for (auto _ : state) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, window->pixelWidth(), window->pixelHeight());
    glClearColor(0.3f, 0.5f, 0.8f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    window->Swap();
    glFinish();
  }
}
BENCHMARK(BM_Render_BareWindowFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A whole engine frame of the demo scene (every camera, shadows, the image effect) and the swap.
void BM_Render_DemoSceneFrame(benchmark::State& state) {
  auto window = OpenWindow(state);
  if (!window) return;
  auto engine = DemoEngine(false, window->pixelWidth(), window->pixelHeight());
  if (!engine) return state.SkipWithError("the demo scene did not load");
  for (int i = 0; i < 30; ++i) engine->Frame(kSimulatedFrame);  // warm: programs linked, buffers made
  bench::TimeWindowFrames(state, *window, *engine);
  engine->Shutdown();
}
BENCHMARK(BM_Render_DemoSceneFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// From nothing to the first frame on screen: the window alone.
void BM_Render_BareWindowStartup(benchmark::State& state) {
  for (auto _ : state) {
    auto window = OpenWindow(state);
    if (!window) return;
    glClear(GL_COLOR_BUFFER_BIT);
    window->Swap();
    glFinish();
  }
}
BENCHMARK(BM_Render_BareWindowStartup)->Unit(benchmark::kMillisecond)->Iterations(8);

// From nothing to the first frame of the demo scene on screen: window, engine, content, scene.
void BM_Render_DemoSceneStartup(benchmark::State& state) {
  for (auto _ : state) {
    auto window = OpenWindow(state);
    if (!window) return;
    auto engine = DemoEngine(false, window->pixelWidth(), window->pixelHeight());
    if (!engine) return state.SkipWithError("the demo scene did not load");
    engine->Frame(kSimulatedFrame);
    window->Swap();
    glFinish();
    state.PauseTiming();
    engine->Shutdown();
    engine.reset();
    window.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Render_DemoSceneStartup)->Unit(benchmark::kMillisecond)->Iterations(8);

// The renderer's CPU side for the demo scene on the null device.
void BM_Render_DemoSceneHeadlessFrame(benchmark::State& state) {
  auto engine = DemoEngine(true, kWidth, kHeight);
  if (!engine) return state.SkipWithError("the demo scene did not load");
  for (int i = 0; i < 30; ++i) engine->Frame(kSimulatedFrame);
  RenderSystem& rs = engine->Get<RenderSystem>();
  for (auto _ : state) rs.RenderFrame();
  state.counters["draws"] = rs.stats().drawCalls;
  engine->Shutdown();
}
BENCHMARK(BM_Render_DemoSceneHeadlessFrame)->Unit(benchmark::kMicrosecond);

// One frame step of a 1000-particle system, and building its billboards for a camera.
void BM_Render_Particles1000(benchmark::State& state) {
  Engine engine(3);
  SceneObject& camObject = engine.scene().CreateObject("Cam");
  camObject.transform().SetPosition({0, 0, -10});
  auto* cam = camObject.AddComponent<Camera>();
  auto* ps = engine.scene().CreateObject("Sparks").AddComponent<ParticleSystem>();
  ps->maxParticles = 1000;
  ps->startLifetime = 2;
  ps->emission.rateOverTime = 500;
  ps->colorOverLifetime.enabled = true;
  ps->colorOverLifetime.color = Gradient::Between(Color::White(), Color::Clear());
  ps->material.ptr = std::make_shared<Material>(std::make_shared<Shader>());
  ps->material.ptr->shader()->passes.emplace_back();
  ps->Play();
  for (int i = 0; i < 200; ++i) ps->Advance(1.0f / 60);
  RenderContext ctx;
  for (auto _ : state) {
    ps->Advance(1.0f / 60);
    ctx.Begin(cam, cam->worldToCameraMatrix(), cam->projectionMatrix(), kWidth, kHeight, 0);
    ps->Render(ctx);
    benchmark::DoNotOptimize(ctx.commands().data());
  }
  state.counters["particles"] = ps->particleCount();
}
BENCHMARK(BM_Render_Particles1000)->Unit(benchmark::kMicrosecond);

}  // namespace
