#pragma once
// Tweens: a value moved over time with easing, delay, loops and callbacks, and sequences of them.
// Tweens are made through Tweens:: and referenced by Tween / Sequence handles. A handle is a weak,
// copyable reference: once its tween is killed or has finished, every call on it does nothing and
// every query reads as inactive. Setters chain:
//   Tweens::Scale(t, 1, 0.35f).SetEase(Ease::OutBack).SetDelay(0.5f).OnComplete([] { ... });
// See engine/tween/README.md for the timing rules.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "engine/core/curve.h"
#include "engine/core/math.h"
#include "engine/tween/ease.h"

namespace engine {

class Object;
class SceneObject;
class Transform;
class TweenManager;
struct TweenCore;

// How a tween with several loops plays each loop after the first.
enum class LoopType {
  Restart,      // from the start again
  Yoyo,         // back and forth: odd loops play backwards
  Incremental,  // each loop continues from where the previous one ended
  Count
};

// When a tween advances.
enum class UpdateType {
  Normal,  // once a frame (Phase::Tweens), by the frame's game time, or its real time
  Fixed,   // once per physics step (Phase::FixedTweens), by the fixed step
  Count
};

// How a rotation tween reads its Euler target.
enum class RotateMode {
  Fast,           // to the target rotation the short way
  FastBeyond360,  // the Euler angles themselves are tweened: (0, 720, 0) makes two full turns
  LocalAxisAdd,   // the angles are a turn about the object's own axes, added to its rotation
  WorldAxisAdd,   // the angles are a turn about the axes of the space tweened (world, or the parent's)
  Count
};

// What the object a tween is bound to does to it.
enum class LinkBehaviour {
  KillOnDestroy,   // killed (not completed) when the object is destroyed
  KillOnDisable,   // also killed when the object is switched off
  PauseOnDisable,  // also stands still while the object is switched off
  Count
};

template <>
struct EnumNames<LoopType> {
  static constexpr std::array<std::string_view, 3> kNames{"Restart", "Yoyo", "Incremental"};
};
template <>
struct EnumNames<UpdateType> {
  static constexpr std::array<std::string_view, 2> kNames{"Normal", "Fixed"};
};
template <>
struct EnumNames<RotateMode> {
  static constexpr std::array<std::string_view, 4> kNames{"Fast", "FastBeyond360", "LocalAxisAdd",
                                                          "WorldAxisAdd"};
};
template <>
struct EnumNames<LinkBehaviour> {
  static constexpr std::array<std::string_view, 3> kNames{"KillOnDestroy", "KillOnDisable",
                                                          "PauseOnDisable"};
};

using TweenCallback = std::function<void()>;

// The getter and setter of a plain value tween.
template <typename T>
struct ValueAccess {
  std::function<T()> get;
  std::function<void(T)> set;
};
using AnyValueAccess = std::variant<std::monostate, ValueAccess<float>, ValueAccess<int>, ValueAccess<Vec2>,
                                    ValueAccess<Vec3>, ValueAccess<Color>>;

template <typename T>
concept TweenValue = std::is_same_v<T, float> || std::is_same_v<T, int> || std::is_same_v<T, Vec2> ||
                     std::is_same_v<T, Vec3> || std::is_same_v<T, Color>;

// Settings new tweens start with.
struct TweenDefaults {
  Ease ease = Ease::OutQuad;
  LoopType loopType = LoopType::Restart;
  bool autoKill = true;
  UpdateType updateType = UpdateType::Normal;
  bool ignoreTimeScale = false;
};

// What every tween handle can do. Queries on an inert handle read as inactive and zero.
class TweenHandle {
 public:
  // Not killed and not finished (a finished tween with SetAutoKill(false) stays active).
  bool IsActive() const;
  // Active, not paused and not yet at its end.
  bool IsPlaying() const;
  bool IsComplete() const;
  bool IsInSequence() const;
  explicit operator bool() const { return IsActive(); }

  // Time played since the delay, over all loops (or within the current loop).
  float elapsed(bool includeLoops = true) const;
  // Length of one loop, or of all loops (infinity for endless loops). The delay is not included.
  float duration(bool includeLoops = true) const;
  float delay() const;
  int loops() const;
  int completedLoops() const;
  float ElapsedPercentage(bool includeLoops = true) const;

  void Play();
  void Pause();
  void TogglePause();
  // Stops the tween for good. With complete, it first jumps to its end and runs OnComplete
  // (tweens with endless loops cannot complete and are just killed). OnKill runs either way.
  void Kill(bool complete = false);
  // Jumps to the end, runs OnComplete; does nothing to endless loops.
  void Complete();
  // Back to the start (start values applied) and playing; the delay runs again unless told not to.
  void Restart(bool includeDelay = true);
  // Back to the start and paused.
  void Rewind();
  // To a time since the delay (over all loops), firing the callbacks met on the way forward.
  void Goto(float position, bool andPlay = false);

  friend bool operator==(const TweenHandle& a, const TweenHandle& b) {
    return a.slot_ == b.slot_ && a.serial_ == b.serial_;
  }

 protected:
  TweenHandle() = default;
  TweenCore* core() const;

  void SetEase(Ease ease);
  void SetEase(Ease ease, float overshootOrAmplitude);
  void SetEase(Ease ease, float amplitude, float period);
  void SetEase(std::shared_ptr<const Curve> curve);
  void SetDelay(float seconds);
  void SetLoops(int loops);
  void SetLoops(int loops, LoopType type);
  void SetUpdate(UpdateType type, bool ignoreTimeScale);
  void SetTimeScale(float scale);
  void SetRelative(bool relative);
  void From(bool relative);
  void SetId(std::string id);
  void SetTarget(const void* target);
  void Bind(SceneObject& object, LinkBehaviour behaviour);
  void SetAutoKill(bool autoKill);
  void OnStart(TweenCallback cb);
  void OnUpdate(TweenCallback cb);
  void OnStepComplete(TweenCallback cb);
  void OnComplete(TweenCallback cb);
  void OnKill(TweenCallback cb);

 private:
  friend class TweenManager;
  uint32_t slot_ = 0;
  uint64_t serial_ = 0;
};

// The chained setters, returning the handle's own type.
template <typename Self>
class TweenSettings : public TweenHandle {
 public:
  Self& SetEase(Ease ease) { TweenHandle::SetEase(ease); return self(); }
  // Back: the overshoot (default 1.70158); Elastic: the amplitude.
  Self& SetEase(Ease ease, float overshootOrAmplitude) { TweenHandle::SetEase(ease, overshootOrAmplitude); return self(); }
  // Elastic: amplitude and period.
  Self& SetEase(Ease ease, float amplitude, float period) { TweenHandle::SetEase(ease, amplitude, period); return self(); }
  // A designer curve instead of a named ease (copied).
  Self& SetEase(const Curve& curve) { TweenHandle::SetEase(std::make_shared<const Curve>(curve)); return self(); }
  Self& SetEase(std::shared_ptr<const Curve> curve) { TweenHandle::SetEase(std::move(curve)); return self(); }
  // Seconds before the first loop starts; start values are taken when it has passed.
  Self& SetDelay(float seconds) { TweenHandle::SetDelay(seconds); return self(); }
  // -1 loops forever; the loop type stays the default's unless given.
  Self& SetLoops(int loops) { TweenHandle::SetLoops(loops); return self(); }
  Self& SetLoops(int loops, LoopType type) { TweenHandle::SetLoops(loops, type); return self(); }
  // ignoreTimeScale: a Normal tween advances by real time (the time scale does not touch it).
  Self& SetUpdate(UpdateType type, bool ignoreTimeScale = false) { TweenHandle::SetUpdate(type, ignoreTimeScale); return self(); }
  Self& SetUpdate(bool ignoreTimeScale) { TweenHandle::SetUpdate(UpdateType::Normal, ignoreTimeScale); return self(); }
  // This tween's own speed factor.
  Self& SetTimeScale(float scale) { TweenHandle::SetTimeScale(scale); return self(); }
  // The end value is an offset from the start value.
  Self& SetRelative(bool relative = true) { TweenHandle::SetRelative(relative); return self(); }
  // Plays the other way: the target jumps now to the given value (or current + value when
  // relative) and tweens back to where it is now. Before the tween has started only.
  Self& From(bool relative = false) { TweenHandle::From(relative); return self(); }
  // A tag for Tweens::KillById.
  Self& SetId(std::string id) { TweenHandle::SetId(std::move(id)); return self(); }
  // The key Tweens::Kill(target) and friends match (set by the transform and owner shortcuts).
  Self& SetTarget(const void* target) { TweenHandle::SetTarget(target); return self(); }
  // Ties the tween to an object's life (and, as asked, its activity).
  Self& Bind(SceneObject& object, LinkBehaviour behaviour = LinkBehaviour::KillOnDestroy) { TweenHandle::Bind(object, behaviour); return self(); }
  // Off: a finished tween stays active (complete, not playing) so it can be restarted.
  Self& SetAutoKill(bool autoKill) { TweenHandle::SetAutoKill(autoKill); return self(); }
  // Once, when the delay has passed, right after the start values are taken.
  Self& OnStart(TweenCallback cb) { TweenHandle::OnStart(std::move(cb)); return self(); }
  // After every advance, once the new value is set.
  Self& OnUpdate(TweenCallback cb) { TweenHandle::OnUpdate(std::move(cb)); return self(); }
  // At the end of every loop, the last included.
  Self& OnStepComplete(TweenCallback cb) { TweenHandle::OnStepComplete(std::move(cb)); return self(); }
  // When the last loop ends (never for endless loops, unless completed by hand).
  Self& OnComplete(TweenCallback cb) { TweenHandle::OnComplete(std::move(cb)); return self(); }
  // Whenever the tween goes: killed, finished, or its bound object destroyed.
  Self& OnKill(TweenCallback cb) { TweenHandle::OnKill(std::move(cb)); return self(); }

 private:
  Self& self() { return static_cast<Self&>(*this); }
};

class Tween : public TweenSettings<Tween> {
 public:
  Tween() = default;
};

// A timeline of tweens and callbacks. Nested tweens are owned and driven by the sequence: their
// handles can still be queried and given callbacks, but not played, paused or killed by themselves.
// A sequence is locked once it has started or been nested; later additions are refused (logged).
class Sequence : public TweenSettings<Sequence> {
 public:
  Sequence() = default;
  // At the end of the timeline.
  Sequence& Append(const TweenHandle& tween);
  // At the start; everything already there moves later by the tween's length.
  Sequence& Prepend(const TweenHandle& tween);
  // At the same time as the tween added last by Append, Prepend, Join or Insert.
  Sequence& Join(const TweenHandle& tween);
  Sequence& Insert(float at, const TweenHandle& tween);
  Sequence& AppendInterval(float seconds);
  Sequence& PrependInterval(float seconds);
  Sequence& AppendCallback(TweenCallback cb);
  Sequence& PrependCallback(TweenCallback cb);
  // Callbacks fire when the timeline passes their time, in either direction (yoyo loops).
  Sequence& InsertCallback(float at, TweenCallback cb);

  operator Tween() const;
};

// The tween engine's entry points. They act on the engine's TweenManager (InstallTween adds it);
// without one they log an error and give inert handles.
class Tweens {
 public:
  Tweens() = delete;

  // Transform tweens. Each targets the transform (for Kill(&transform)) and dies without
  // completing when the transform's object is destroyed. Bind() adds activity behaviours.
  static Tween LocalMove(Transform& t, const Vec3& to, float duration);
  static Tween Move(Transform& t, const Vec3& to, float duration);  // world position
  static Tween LocalMoveX(Transform& t, float to, float duration);
  static Tween LocalMoveY(Transform& t, float to, float duration);
  static Tween LocalMoveZ(Transform& t, float to, float duration);
  static Tween MoveX(Transform& t, float to, float duration);
  static Tween MoveY(Transform& t, float to, float duration);
  static Tween MoveZ(Transform& t, float to, float duration);
  static Tween Scale(Transform& t, const Vec3& to, float duration);  // local scale
  static Tween Scale(Transform& t, float to, float duration);
  static Tween ScaleX(Transform& t, float to, float duration);
  static Tween ScaleY(Transform& t, float to, float duration);
  static Tween ScaleZ(Transform& t, float to, float duration);
  // Euler degrees; see RotateMode.
  static Tween LocalRotate(Transform& t, const Vec3& euler, float duration, RotateMode mode = RotateMode::Fast);
  static Tween Rotate(Transform& t, const Vec3& euler, float duration, RotateMode mode = RotateMode::Fast);

  // Shakes about the value at the start, ending exactly on it: about vibrato swings a second,
  // each at most strength away (per axis), turned from the previous swing by up to randomness
  // degrees, shrinking to nothing when fadeOut. Drawn from the engine's Random; Linear by default.
  static Tween ShakeScale(Transform& t, float duration, float strength = 1, int vibrato = 10,
                          float randomness = 90, bool fadeOut = true);
  static Tween ShakeScale(Transform& t, float duration, const Vec3& strength, int vibrato = 10,
                          float randomness = 90, bool fadeOut = true);
  static Tween ShakePosition(Transform& t, float duration, float strength = 1, int vibrato = 10,
                             float randomness = 90, bool fadeOut = true);
  static Tween ShakePosition(Transform& t, float duration, const Vec3& strength, int vibrato = 10,
                             float randomness = 90, bool fadeOut = true);
  // The local rotation, by Euler degrees about the rotation at the start (strength per axis).
  static Tween ShakeRotation(Transform& t, float duration, float strength = 90, int vibrato = 10,
                             float randomness = 90, bool fadeOut = true);
  static Tween ShakeRotation(Transform& t, float duration, const Vec3& strength, int vibrato = 10,
                             float randomness = 90, bool fadeOut = true);

  // A plain value through a getter and a setter; the getter is read once, when the tween starts.
  // An int tween rounds to the nearest integer. The functions must stay valid while the tween
  // lives: give an owner (or Bind) when they reach into an object.
  template <TweenValue T>
  static Tween To(std::type_identity_t<std::function<T()>> getter,
                  std::type_identity_t<std::function<void(T)>> setter, T end, float duration) {
    return MakeValue(AnyValueAccess(ValueAccess<T>{std::move(getter), std::move(setter)}), Pack(end),
                     duration, nullptr);
  }
  // The same, owned by an object (a component, usually): it is the tween's target, and the tween
  // dies without completing when the owner is destroyed.
  template <TweenValue T>
  static Tween To(Object& owner, std::type_identity_t<std::function<T()>> getter,
                  std::type_identity_t<std::function<void(T)>> setter, T end, float duration) {
    return MakeValue(AnyValueAccess(ValueAccess<T>{std::move(getter), std::move(setter)}), Pack(end),
                     duration, &owner);
  }
  // A value that exists only in the tween, handed to onValue on every update.
  template <TweenValue T>
  static Tween Value(T from, T to, float duration, std::type_identity_t<std::function<void(T)>> onValue) {
    return To<T>([from] { return from; }, std::move(onValue), to, duration);
  }
  // Runs cb after delay seconds (a tween with nothing to move).
  static Tween DelayedCall(float delay, TweenCallback cb, bool ignoreTimeScale = false);
  static Sequence NewSequence();

  // Group operations on the top-level tweens whose target, or bound object, is target
  // (tweens nested in sequences are left to their sequence). They return how many they touched.
  static int Kill(const void* target, bool complete = false);
  static int Kill(const char*, bool = false) = delete;  // use KillById
  static int KillById(std::string_view id, bool complete = false);
  static int KillAll(bool complete = false);
  static int Complete(const void* target);
  static int Pause(const void* target);
  static int Play(const void* target);
  static bool IsTweening(const void* target);  // any of them active and playing
  static int ActiveCount();

  // Settings for tweens made from now on.
  static TweenDefaults& defaults();
  static void SetDefaultEase(Ease ease) { defaults().ease = ease; }
  // A factor on every tween's time.
  static void SetTimeScale(float scale);
  static float timeScale();

 private:
  template <typename T>
  static Vec4 Pack(const T& v) {
    if constexpr (std::is_same_v<T, Color>) return {v.r, v.g, v.b, v.a};
    else if constexpr (std::is_same_v<T, Vec3>) return {v.x, v.y, v.z, 0};
    else if constexpr (std::is_same_v<T, Vec2>) return {v.x, v.y, 0, 0};
    else return {float(v), 0, 0, 0};
  }
  static Tween MakeValue(AnyValueAccess access, const Vec4& end, float duration, Object* owner);
};

}  // namespace engine
