#pragma once
// The base of the game's components: the cached object and transform, one creation hook
// (OnAwake), and timers that belong to the component and are all cancelled when it is disabled
// or destroyed, so a callback never runs on a component that is switched off.

#include <climits>
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scheduler.h"

namespace lockup {

using TimerHandle = engine::Subscription;

class BaseBehaviour : public engine::Component {
 public:
  engine::SceneObject* GO = nullptr;
  engine::Transform* Trans = nullptr;

  using Callback = std::function<void()>;
  using Predicate = std::function<bool()>;

  TimerHandle Invoke(Callback callback, float delay, bool ignoreTimeScale = false);
  // count 0 runs onComplete at once; a negative count throws std::out_of_range.
  TimerHandle InvokeRepeating(Callback callback, float time, float repeatRate, bool ignoreTimeScale = false,
                              int count = INT_MAX, Callback onComplete = nullptr);
  TimerHandle WaitForEndOfFrame(Callback callback, int frameCount = 1);
  TimerHandle WaitForFixedUpdate(Callback callback, int frameCount = 1);
  TimerHandle WaitForUpdate(Callback callback, int frameCount = 1);
  TimerHandle WaitWhile(Callback callback, Predicate predicate);
  TimerHandle WaitUntil(Callback callback, Predicate predicate);
  TimerHandle UpdateWhile(Callback callback, Predicate predicate);
  TimerHandle UpdateForSeconds(Callback callback, float time, bool ignoreTimeScale = true);
  // Every frame while the object is active, until disposed or the object is gone. Not stopped by
  // StopAllInvokes, disabling or destroying the component.
  TimerHandle StartUpdate(Callback callback);
  void StopInvoke(const TimerHandle& handle);
  void StopAllInvokes();
  const engine::SubscriptionSet& disposables() const { return disposables_; }

 protected:
  // The one creation hook for subclasses.
  virtual void OnAwake() {}
  // Called after the timers were cancelled.
  virtual void OnDisabled() {}
  virtual void OnDestroyed() {}

  void Awake() override;
  void OnDisable() final;
  void OnDestroy() override;

  void CacheObject();

 private:
  TimerHandle Every(engine::Phase phase, std::function<void(TimerHandle&)> tick, bool track = true);
  double Now(bool ignoreTimeScale) const;

  engine::SubscriptionSet disposables_;
};

void LogDuplicateSingleton(const std::string& typeName);

// Records self as the one live instance, unless another one is alive: then the duplicate message
// is logged, self's object is destroyed and false is returned.
template <typename T>
bool ClaimSingleton(engine::Ref<T>& record, T* self) {
  if (T* existing = record.get(); existing && existing != self) {
    LogDuplicateSingleton(std::string(T::kTypeName));
    self->scene().Destroy(&self->object());
    return false;
  }
  record = self;
  return true;
}

// One instance for the whole run; it survives scene loads.
template <typename T>
class GlobalSingleton : public BaseBehaviour {
 public:
  static T* Instance() { return instance_.get(); }

 protected:
  void Awake() override {
    CacheObject();
    if (!ClaimSingleton(instance_, static_cast<T*>(this))) return;
    GO->DontDestroyOnLoad();
    OnAwake();
  }
  void OnApplicationQuit() override { instance_.reset(); }

 private:
  static inline engine::Ref<T> instance_;
};

// One instance per scene.
template <typename T>
class SceneSingleton : public BaseBehaviour {
 public:
  static T* Instance() { return instance_.get(); }

 protected:
  void Awake() override {
    CacheObject();
    if (ClaimSingleton(instance_, static_cast<T*>(this))) OnAwake();
  }
  void OnDestroy() override {
    BaseBehaviour::OnDestroy();
    if (instance_.get() == this) instance_.reset();
  }

 private:
  static inline engine::Ref<T> instance_;
};

// One instance per level; the newest wins. Instance has no liveness test in the original design;
// here it reads none once the instance is gone, which callers may rely on safely.
template <typename T>
class Singleton : public BaseBehaviour {
 public:
  static T* Instance() { return instance_.get(); }

 protected:
  void Awake() override {
    CacheObject();
    instance_ = static_cast<T*>(this);
    OnAwake();
  }

 private:
  static inline engine::Ref<T> instance_;
};

// Asks the engine to merge the static meshes below it. The renderer batches static geometry by
// itself, so this only marks the intent.
class StaticGO : public BaseBehaviour {
  LOCKUP_COMPONENT(StaticGO)
};

}  // namespace lockup
