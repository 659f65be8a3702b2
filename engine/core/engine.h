#pragma once
// The engine hub: clock, scheduler, random source, the live scene and the subsystems that
// modules add (resources, store, physics, audio, rendering …), and the frame loop that drives them.

#include <cstdint>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/scheduler.h"

namespace engine {

// A module-owned service living as long as the engine. Shut down in reverse order of adding.
class Subsystem {
 public:
  virtual ~Subsystem() = default;
  virtual void Shutdown() {}
  // The engine was paused or resumed (Engine::SetPaused).
  virtual void OnPause(bool /*paused*/) {}
};

class Input;

class Engine {
 public:
  explicit Engine(uint64_t seed = 1);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The running engine, for code that has no object at hand. One engine at a time.
  static Engine& Current();
  static bool HasCurrent();

  Clock& clock() { return clock_; }
  Scheduler& scheduler() { return scheduler_; }
  Random& random() { return random_; }
  Scene& scene() { return *scene_; }

  template <typename T, typename... Args>
  T& Add(Args&&... args) {
    return Adopt(std::make_unique<T>(std::forward<Args>(args)...));
  }
  // Takes ownership of an already made subsystem.
  template <typename T>
  T& Adopt(std::unique_ptr<T> owned) {
    T& ref = *owned;
    subsystems_[std::type_index(typeid(T))] = owned.get();
    order_.push_back(std::move(owned));
    return ref;
  }
  template <typename T>
  T* Find() const {
    auto it = subsystems_.find(std::type_index(typeid(T)));
    return it == subsystems_.end() ? nullptr : static_cast<T*>(it->second);
  }
  template <typename T>
  T& Get() const {
    T* t = Find<T>();
    if (!t) MissingSubsystem(typeid(T).name());
    return *t;
  }

  // One frame of the frame loop; realDelta is the wall (or simulated) time since the last frame.
  void Frame(double realDelta);
  // Runs fn at the end of the current frame, after deferred destruction (scene loads use it).
  void AtEndOfFrame(std::function<void()> fn);

  void SetFocus(bool focused);
  bool focused() const { return focused_; }
  // Pauses the game the way a phone pauses an app behind a full-screen advertisement: game time
  // stands still and every subsystem hears of it (audio holds its voices). Frames still run.
  void SetPaused(bool paused);
  bool paused() const { return clock_.paused(); }
  // Asks the loop to stop after this frame.
  // Ends the run after this frame; a headless run exits with the code.
  void RequestQuit(int exitCode = 0) {
    quitRequested_ = true;
    exitCode_ = exitCode;
  }
  bool quitRequested() const { return quitRequested_; }
  int exitCode() const { return exitCode_; }
  // Quit hooks, then every object destroyed with its hooks, then subsystems shut down.
  void Shutdown();

 private:
  [[noreturn]] static void MissingSubsystem(const char* name);

  Clock clock_;
  Scheduler scheduler_;
  Random random_;
  std::unique_ptr<Scene> scene_;
  Input* input_ = nullptr;
  std::unordered_map<std::type_index, Subsystem*> subsystems_;
  std::vector<std::unique_ptr<Subsystem>> order_;
  std::vector<std::function<void()>> endOfFrame_;
  bool quitRequested_ = false;
  int exitCode_ = 0;
  bool shutDown_ = false;
  bool focused_ = true;
};

}  // namespace engine
