#pragma once
// Callbacks run at fixed points of the frame: the engine's systems (physics, tweens, animation,
// rendering) and the game's timers hook in here, each with a disposable subscription.

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

// The frame order: input → fixed steps (fixed updates, physics, fixed tweens) → updates → timers
// → tweens → animation → late updates → rendering → end of frame → deferred destruction.
enum class Phase {
  Input,         // host messages and input events, before anything else
  FixedStep,     // once per fixed step, after the components' FixedUpdate
  Physics,       // once per fixed step: simulation and trigger callbacks
  FixedTweens,   // once per fixed step, after physics
  Frame,         // once per frame, after the components' Update (game timers)
  Tweens,
  Animation,
  Render,        // after LateUpdate
  EndOfFrame,    // after rendering, before deferred destruction
  Count
};

// A handle to a scheduled callback. Copies share one state; Dispose() cancels for all of them.
// Dropping a handle does not cancel: the callback runs until disposed.
class Subscription {
 public:
  Subscription() = default;
  void Dispose();
  bool disposed() const { return !state_ || state_->disposed; }
  explicit operator bool() const { return !disposed(); }
  bool operator==(const Subscription& o) const { return state_ == o.state_; }

 private:
  friend class Scheduler;
  friend class SubscriptionSet;
  struct State {
    bool disposed = false;
    std::function<void()> callback;
  };
  explicit Subscription(std::shared_ptr<State> s) : state_(std::move(s)) {}
  std::shared_ptr<State> state_;
};

// Disposes all its subscriptions together; stays usable afterwards.
class SubscriptionSet {
 public:
  void Add(Subscription s);
  // Disposes and forgets one subscription if it is in the set; false otherwise.
  bool Remove(const Subscription& s);
  void DisposeAll();
  bool Contains(const Subscription& s) const;
  // The handles held: the running ones, and finished ones not yet dropped (at most as many again).
  size_t size() const { return items_.size(); }

 private:
  static constexpr size_t kMinSweep = 16;
  std::vector<Subscription> items_;
  size_t sweepAt_ = kMinSweep;
};

class Scheduler {
 public:
  using Callback = std::function<void()>;

  Scheduler() = default;
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Runs callback at every pass of the phase. Lower order runs first; ties keep subscription order.
  // A callback added during a pass first runs at the next pass.
  Subscription On(Phase phase, Callback callback, int order = 0);

  void Run(Phase phase);
  size_t size(Phase phase) const;

 private:
  struct Entry {
    int order;
    std::shared_ptr<Subscription::State> state;
  };
  struct Queue {
    std::vector<Entry> entries;
    bool running = false;
    bool dirty = false;
  };
  std::array<Queue, size_t(Phase::Count)> queues_;
};

}  // namespace engine
