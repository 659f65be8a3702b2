/*
 * Sets the order of a frame and of the engine's start and end. Frame drives clock, input, fixed
 * steps, updates, rendering and deferred destruction in turn, passing control between the scene's
 * hooks and the scheduler's phases. A process-wide pointer names the single running engine; it is
 * set on construction and cleared after shutdown.
 */
#include "engine/core/engine.h"

#include <cstdlib>

#include "engine/core/input.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"

namespace engine {

namespace {
Engine* g_current = nullptr;
}

Engine::Engine(uint64_t seed) : random_(seed) {
  if (g_current) {
    log::Error("A second engine was created while one is running");
    std::abort();
  }
  // Set before the scene and subsystems are made, so that Current() already works in their
  // constructors.
  g_current = this;
  scene_ = std::make_unique<Scene>(*this);
  Add<Screen>();
  Add<DeviceInfo>();
  Add<LayerNames>();
  input_ = &Add<Input>();
}

Engine::~Engine() {
  Shutdown();
  g_current = nullptr;
}

Engine& Engine::Current() {
  if (!g_current) {
    log::Error("No engine is running");
    std::abort();
  }
  return *g_current;
}

bool Engine::HasCurrent() { return g_current != nullptr; }

void Engine::MissingSubsystem(const char* name) {
  log::Error("Engine subsystem not installed: ", name);
  std::abort();
}

void Engine::Frame(double realDelta) {
  Scene& scene = *scene_;
  clock_.BeginFrame(realDelta);
  input_->BeginFrame();
  scheduler_.Run(Phase::Input);
  scene.RunPendingStarts();
  // At time scale 1 with nothing carried over, a frame of 0.05 s runs two steps of 0.02 and leaves
  // 0.01 for the next frame.
  while (clock_.NextFixedStep()) {
    scene.FixedUpdate();
    scheduler_.Run(Phase::FixedStep);
    scheduler_.Run(Phase::Physics);
    scheduler_.Run(Phase::FixedTweens);
  }
  clock_.EndFixedSteps();
  // Components created during the fixed steps get their Start before this frame's Update.
  scene.RunPendingStarts();
  scene.Update();
  scheduler_.Run(Phase::Frame);
  scheduler_.Run(Phase::Tweens);
  scheduler_.Run(Phase::Animation);
  scene.LateUpdate();
  scheduler_.Run(Phase::Render);
  scheduler_.Run(Phase::EndOfFrame);
  scene.FlushDestroyed();
  while (!endOfFrame_.empty()) {
    // The batch is moved out first, since a callback may queue more through AtEndOfFrame while the
    // loop runs; those run in the next pass, still within this frame.
    auto pending = std::move(endOfFrame_);
    endOfFrame_.clear();
    for (auto& fn : pending) fn();
    scene.FlushDestroyed();
  }
}

void Engine::AtEndOfFrame(std::function<void()> fn) { endOfFrame_.push_back(std::move(fn)); }

void Engine::SetFocus(bool focused) {
  if (focused == focused_) return;
  focused_ = focused;
  scene_->BroadcastFocus(focused);
}

void Engine::SetPaused(bool paused) {
  if (paused == clock_.paused()) return;
  clock_.SetPaused(paused);
  for (auto& s : order_) s->OnPause(paused);
}

void Engine::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  scene_->BroadcastQuit();
  // Objects go while the subsystems still exist, so their last hooks can use them.
  scene_->Clear(true);
  // Later subsystems may depend on earlier ones, so they shut down first; the owning list below is
  // popped from the back to destroy them in the same order.
  for (auto it = order_.rbegin(); it != order_.rend(); ++it) (*it)->Shutdown();
  scene_.reset();
  subsystems_.clear();
  while (!order_.empty()) order_.pop_back();
}

}  // namespace engine
