/*
 * Timers here are scheduler subscriptions made by Every: a tick runs in its phase, tests its own
 * condition, and disposes its handle when finished. Tracked handles collect in disposables_, which
 * disabling and destroying empty before calling the subclass hooks. Callbacks and predicates may
 * be null.
 */
#include "game/base/base_behaviour.h"

#include <memory>
#include <stdexcept>

#include "engine/core/engine.h"

namespace lockup {

using engine::Phase;

void BaseBehaviour::CacheObject() {
  GO = &object();
  Trans = &transform();
}

// The pointers are cached first so that OnAwake can already use GO and Trans.
void BaseBehaviour::Awake() {
  CacheObject();
  OnAwake();
}

// A timer started inside OnDisabled is not caught by this stop; it runs on until stopped later, at
// the latest by OnDestroy.
void BaseBehaviour::OnDisable() {
  StopAllInvokes();
  OnDisabled();
}

void BaseBehaviour::OnDestroy() {
  StopAllInvokes();
  OnDestroyed();
}

double BaseBehaviour::Now(bool ignoreTimeScale) const {
  const engine::Clock& clock = engine().clock();
  return ignoreTimeScale ? clock.realTime() : clock.time();
}

TimerHandle BaseBehaviour::Every(Phase phase, std::function<void(TimerHandle&)> tick, bool track) {
  // The handle is made first and shared with the tick, so the tick can end its own timer.
  auto self = std::make_shared<TimerHandle>();
  *self = engine().scheduler().On(phase, [self, tick = std::move(tick)] { tick(*self); });
  // Untracked timers stay out of the set, so StopAllInvokes cannot reach them.
  if (track) disposables_.Add(*self);
  return *self;
}

// Even a zero or negative delay waits for a Frame tick; the callback never runs inside this call.
// The due time and the later tests must read the same clock, hence the captured flag. The 1e-9
// absorbs rounding in the summed times, which could otherwise cost one more frame.
TimerHandle BaseBehaviour::Invoke(Callback callback, float delay, bool ignoreTimeScale) {
  double due = Now(ignoreTimeScale) + delay;
  return Every(Phase::Frame, [this, due, ignoreTimeScale, callback = std::move(callback)](TimerHandle& h) {
    if (Now(ignoreTimeScale) + 1e-9 < due) return;
    h.Dispose();
    if (callback) callback();
  });
}

TimerHandle BaseBehaviour::InvokeRepeating(Callback callback, float time, float repeatRate, bool ignoreTimeScale,
                                           int count, Callback onComplete) {
  if (count < 0) throw std::out_of_range("InvokeRepeating: count must not be negative");
  if (count == 0) {
    if (onComplete) onComplete();
    return TimerHandle();
  }
  struct State {
    double next;
    int left;
  };
  auto state = std::make_shared<State>(State{Now(ignoreTimeScale) + time, count});
  return Every(Phase::Frame, [this, state, repeatRate, ignoreTimeScale, callback = std::move(callback),
                              onComplete = std::move(onComplete)](TimerHandle& h) {
    // At most one call per frame; a long frame catches up on the following ones.
    if (Now(ignoreTimeScale) + 1e-9 < state->next) return;
    // Advances from the planned time, not from now, so lateness does not add up: with time 1 and
    // repeatRate 0.5 from 0, calls are due at 1, 1.5 and 2 even if the first ran at 1.2.
    state->next += repeatRate;
    // On the last call the timer ends before the callback runs; onComplete follows in the same
    // tick. A count of 3 leaves 2, 1, then 0.
    if (--state->left == 0) h.Dispose();
    if (callback) callback();
    if (state->left == 0 && onComplete) onComplete();
  });
}

namespace {
TimerHandle Immediate(const std::function<void()>& callback) {
  if (callback) callback();
  return TimerHandle();
}
}  // namespace

TimerHandle BaseBehaviour::WaitForEndOfFrame(Callback callback, int frameCount) {
  if (frameCount <= 0) return Immediate(callback);
  auto left = std::make_shared<int>(frameCount);
  return Every(Phase::EndOfFrame, [left, callback = std::move(callback)](TimerHandle& h) {
    if (--*left > 0) return;
    h.Dispose();
    if (callback) callback();
  });
}

// Here frameCount counts ticks of the fixed step, not frames: with 2, the first tick leaves 1 and
// the second fires.
TimerHandle BaseBehaviour::WaitForFixedUpdate(Callback callback, int frameCount) {
  if (frameCount <= 0) return Immediate(callback);
  auto left = std::make_shared<int>(frameCount);
  return Every(Phase::FixedStep, [left, callback = std::move(callback)](TimerHandle& h) {
    if (--*left > 0) return;
    h.Dispose();
    if (callback) callback();
  });
}

// A wait of 2 begun in frame 10 fires in frame 12; a tick still to come in frame 10 does not
// count.
TimerHandle BaseBehaviour::WaitForUpdate(Callback callback, int frameCount) {
  if (frameCount <= 0) return Immediate(callback);
  // Counted in whole frames from the one in which the wait began.
  uint64_t due = engine().clock().frameCount() + uint64_t(frameCount);
  return Every(Phase::Frame, [this, due, callback = std::move(callback)](TimerHandle& h) {
    if (engine().clock().frameCount() < due) return;
    h.Dispose();
    if (callback) callback();
  });
}

TimerHandle BaseBehaviour::WaitWhile(Callback callback, Predicate predicate) {
  return Every(Phase::Frame, [callback = std::move(callback), predicate = std::move(predicate)](TimerHandle& h) {
    if (predicate && predicate()) return;
    h.Dispose();
    if (callback) callback();
  });
}

// A null predicate counts as met, so the callback runs on the first tick.
TimerHandle BaseBehaviour::WaitUntil(Callback callback, Predicate predicate) {
  return Every(Phase::Frame, [callback = std::move(callback), predicate = std::move(predicate)](TimerHandle& h) {
    if (predicate && !predicate()) return;
    h.Dispose();
    if (callback) callback();
  });
}

// A false predicate only skips that tick; the timer keeps polling and resumes calling when it
// turns true again, until stopped.
TimerHandle BaseBehaviour::UpdateWhile(Callback callback, Predicate predicate) {
  return Every(Phase::Frame, [callback = std::move(callback), predicate = std::move(predicate)](TimerHandle&) {
    if (predicate && predicate() && callback) callback();
  });
}

TimerHandle BaseBehaviour::UpdateForSeconds(Callback callback, float time, bool ignoreTimeScale) {
  double end = Now(ignoreTimeScale) + time;
  return Every(Phase::Frame, [this, end, ignoreTimeScale, callback = std::move(callback)](TimerHandle& h) {
    // Tested before the callback, so nothing runs at or past the end, and a time of zero never
    // calls back.
    if (Now(ignoreTimeScale) >= end) return h.Dispose();
    if (callback) callback();
  });
}

// The tick holds a Ref to the object and not this component, because it may outlive the component.
TimerHandle BaseBehaviour::StartUpdate(Callback callback) {
  engine::Ref<engine::SceneObject> go(&object());
  return Every(
      Phase::Frame,
      [go, callback = std::move(callback)](TimerHandle& h) {
        engine::SceneObject* o = go.get();
        if (!o) return h.Dispose();
        if (o->activeInHierarchy() && callback) callback();
      },
      false);
}

void BaseBehaviour::StopInvoke(const TimerHandle& handle) { disposables_.Remove(handle); }

void BaseBehaviour::StopAllInvokes() { disposables_.DisposeAll(); }

void LogDuplicateSingleton(const std::string& typeName) {
  engine::log::Error("There is more than one instance of Singleton of type \"", typeName,
                     "\". Keeping the first one. Destroying the others.");
}

}  // namespace lockup
