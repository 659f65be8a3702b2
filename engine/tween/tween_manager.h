#pragma once
// The engine subsystem that owns every tween and advances them in the frame phases
// (Phase::Tweens per frame, Phase::FixedTweens per physics step). Game code uses Tweens:: and the
// handles; this class is for the module, the app and tests.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/tween/tween.h"

namespace engine {

enum class TweenPlugin : uint8_t;

class TweenManager : public Subsystem {
 public:
  explicit TweenManager(Engine& engine);
  ~TweenManager() override;
  // The manager of the running engine; null when none is installed.
  static TweenManager* Current();

  // Advances the top-level tweens of one update type by the given game and real time.
  // Tweens made during the pass first advance at the next pass.
  void Update(UpdateType type, float deltaTime, float unscaledDeltaTime);
  // Drops every tween without running callbacks: at shutdown the objects they reach are gone.
  void Shutdown() override;
  // Keeps the frame-phase subscriptions so that Shutdown can end them.
  void HoldSubscriptions(Subscription frame, Subscription fixed);

  TweenDefaults& defaults() { return defaults_; }
  float timeScale() const { return timeScale_; }
  void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }

  int Kill(const void* target, bool complete);
  int KillById(std::string_view id, bool complete);
  int KillAll(bool complete);
  int Complete(const void* target);
  int SetPaused(const void* target, bool paused);
  bool IsTweening(const void* target) const;
  int activeCount() const;
  // Tween states held by the pool, in use or free.
  size_t poolSize() const { return slots_.size(); }

  // Module internals: the handles and Tweens:: work through these.
  TweenCore* Create(TweenPlugin plugin, float duration);
  TweenCore* Resolve(uint32_t slot, uint64_t serial) const;
  static TweenCore* CoreOf(const TweenHandle& handle);
  static void Assign(TweenHandle& handle, const TweenCore& core);
  static void Assign(TweenHandle& to, const TweenHandle& from);
  Random& random() { return engine_->random(); }

  void KillCore(TweenCore& c, bool complete);
  void CompleteCore(TweenCore& c);
  void GotoCore(TweenCore& c, double position, bool andPlay);
  void RestartCore(TweenCore& c, bool includeDelay);
  void RewindCore(TweenCore& c);
  // Takes the start values now and swaps them with the end (From mode).
  void MakeFrom(TweenCore& c, bool relative);

  // Sequence building; false (logged) when refused.
  bool Insert(TweenCore& seq, double at, TweenCore& child);
  bool Prepend(TweenCore& seq, TweenCore& child);
  void AppendInterval(TweenCore& seq, double seconds);
  void PrependInterval(TweenCore& seq, double seconds);
  void InsertCallback(TweenCore& seq, double at, TweenCallback cb, bool front);

 private:
  struct Entry {
    TweenCore* core;
    uint64_t serial;
  };
  struct Busy;

  bool Valid(const Entry& e) const;
  void Compact();
  void Release(TweenCore& c);
  bool LinkAllows(TweenCore& c);
  void Advance(TweenCore& c, float dt);
  void Goto(TweenCore& c, double to, bool callbacks);
  bool StartCore(TweenCore& c);
  bool Capture(TweenCore& c);
  // Sets the values of a loop at a local time (atEnd: a tween of no length at its end).
  void Render(TweenCore& c, int loop, float local, bool atEnd, bool callbacks);
  void RenderTimeline(TweenCore& c, double t, bool callbacks);
  void GotoChild(TweenCore& child, double local, bool forward, bool callbacks);
  void KillNested(TweenCore& c);
  template <typename Fn>
  int ForMatching(const void* target, Fn fn);

  Engine* engine_;
  std::vector<std::unique_ptr<TweenCore>> slots_;  // stable addresses; reused through free_
  std::vector<uint32_t> free_;
  std::vector<Entry> running_;  // top-level tweens in creation order (stale entries are skipped)
  int busy_ = 0;
  bool updating_ = false;
  size_t dead_ = 0;
  TweenDefaults defaults_;
  float timeScale_ = 1;
  SubscriptionSet subscriptions_;
};

}  // namespace engine
