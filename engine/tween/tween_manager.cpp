/*
 * Advances pooled tweens and writes their interpolated values into transforms or through
 * accessors. Update walks running_; Advance uses up the delay and passes a position to Goto, which
 * starts the tween on first use, steps through finished loops, renders and fires callbacks, while
 * a sequence renders by sending its children back through Goto. A slot number plus a serial
 * identifies a tween, so entries and handles left over from an earlier use of a slot fail their
 * check. Killing only marks a core: Compact returns it to free_ later, and only while busy_ is
 * zero, so callers up the stack can still read a core that a callback has killed.
 */
#include "engine/tween/tween_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tween_core.h"

namespace engine {

namespace {

TweenManager* g_manager = nullptr;
uint64_t g_serial = 0;  // process-wide, so a handle never matches a later tween or engine

// Runs a callback member, letting the callback replace or clear itself safely.
void Fire(TweenCore& c, TweenCallback TweenCore::*member) {
  if (!(c.*member)) return;
  // Moved out before the call, so assigning the member from inside fn() cannot destroy the
  // function that is running.
  TweenCallback fn = std::move(c.*member);
  c.*member = nullptr;
  const uint64_t serial = c.serial;
  fn();
  // A callback installed during the call wins over the one that just ran. A changed serial means
  // the slot no longer holds this tween, and the old callback must not leak into it.
  if (c.serial == serial && !(c.*member)) c.*member = std::move(fn);
}

float Eased(const TweenCore& c, float u) {
  return c.curve ? EvaluateNormalized(*c.curve, u) : ApplyEase(c.ease, u, c.easeOptions);
}

Vec3 ReadVec3(const TweenCore& c) {
  const Transform& t = *c.transform;
  switch (c.plugin) {
    case TweenPlugin::Position: return t.position();
    case TweenPlugin::LocalScale:
    case TweenPlugin::ShakeLocalScale: return t.localScale();
    default: return t.localPosition();
  }
}

void WriteVec3(TweenCore& c, Vec3 v) {
  Transform& t = *c.transform;
  // 7 has the bits of x, y and z all set, so nothing needs reading back. With 5 (x and z), y is
  // replaced by its current value, which lets something else move y while this tween runs.
  if (c.axisMask != 7) {
    Vec3 current = ReadVec3(c);
    for (int i = 0; i < 3; ++i)
      if (!(c.axisMask & (1 << i))) v[i] = current[i];
  }
  switch (c.plugin) {
    case TweenPlugin::Position: t.SetPosition(v); break;
    case TweenPlugin::LocalScale:
    case TweenPlugin::ShakeLocalScale: t.SetLocalScale(v); break;
    default: t.SetLocalPosition(v); break;
  }
}

// Treats the points as evenly spaced over the progress and blends linearly between neighbours.
// With 5 points and e = 0.6, x is 2.4, so the result lies 40% of the way from p[2] to p[3].
Vec3 ShakeOffset(const TweenCore& c, float e) {
  const auto& p = c.shake;
  if (p.size() < 2) return Vec3(0);
  const size_t segments = p.size() - 1;
  const float x = std::clamp(e, 0.0f, 1.0f) * float(segments);
  // At e = 1 with 5 points x is 4; capping i at 3 keeps p[i + 1] in range, and f = 1 then gives
  // exactly the last point.
  const size_t i = std::min(size_t(x), segments - 1);
  const float f = x - float(i);
  return p[i] + (p[i + 1] - p[i]) * f;
}

// A tween without a guard counts as alive.
bool TargetAlive(const TweenCore& c) { return !c.guard || c.guard->alive; }
// The target and the bound object both still exist (setters may reach into either).
bool CanWrite(const TweenCore& c) { return TargetAlive(c) && (!c.linkLife || c.linkLife->alive); }

// cycles adds whole start-to-end distances for incremental loops. From 2 to 5 with e = 0.5 in the
// third loop, f is 2.5 and the value 9.5. Shakes ignore it and use e alone.
void ApplyValue(TweenCore& c, float e, float cycles) {
  if (!CanWrite(c)) return;
  const float f = e + cycles;
  switch (c.plugin) {
    case TweenPlugin::Value: {
      const Vec4 v = c.start + (c.end - c.start) * f;
      // Every value type is interpolated as a Vec4 and converted back here; ints are rounded to
      // nearest rather than cut off.
      if (auto* a = std::get_if<ValueAccess<float>>(&c.access)) a->set(v.x);
      else if (auto* a = std::get_if<ValueAccess<int>>(&c.access)) a->set(int(std::lround(v.x)));
      else if (auto* a = std::get_if<ValueAccess<Vec2>>(&c.access)) a->set(Vec2(v.x, v.y));
      else if (auto* a = std::get_if<ValueAccess<Vec3>>(&c.access)) a->set(Vec3(v));
      else if (auto* a = std::get_if<ValueAccess<Color>>(&c.access)) a->set(Color(v.x, v.y, v.z, v.w));
      break;
    }
    case TweenPlugin::LocalPosition:
    case TweenPlugin::Position:
    case TweenPlugin::LocalScale:
      WriteVec3(c, Vec3(c.start) + (Vec3(c.end) - Vec3(c.start)) * f);
      break;
    case TweenPlugin::LocalRotation:
    case TweenPlugin::Rotation: {
      Quat q;
      switch (c.rotateMode) {
        // Blends the angles instead of the quaternions, so a change of 720 degrees really makes
        // two full turns.
        case RotateMode::FastBeyond360: q = math::Euler(Vec3(c.start) + (Vec3(c.end) - Vec3(c.start)) * f); break;
        // The side of the product picks the axes: on the right the turn is about the object's own
        // axes, on the left about the axes that q0 is expressed in.
        case RotateMode::LocalAxisAdd: q = c.q0 * math::Euler(Vec3(c.end) * f); break;
        case RotateMode::WorldAxisAdd: q = math::Euler(Vec3(c.end) * f) * c.q0; break;
        default: q = c.q0 * glm::slerp(Quat(1, 0, 0, 0), c.q1, f); break;  // q1: the turn from q0
      }
      if (c.plugin == TweenPlugin::LocalRotation) c.transform->SetLocalRotation(q);
      else c.transform->SetRotation(q);
      break;
    }
    case TweenPlugin::ShakeLocalScale:
    case TweenPlugin::ShakeLocalPosition:
      // Offsets are added to the captured start, not to the current value, so they do not pile up
      // from frame to frame.
      WriteVec3(c, Vec3(c.start) + ShakeOffset(c, e));
      break;
    case TweenPlugin::ShakeLocalRotation:
      c.transform->SetLocalRotation(c.q0 * math::Euler(ShakeOffset(c, e)));
      break;
    default: break;
  }
}

// The link pointer is only compared, never followed. The alive check keeps a destroyed object from
// matching a new one at the same address.
bool BoundTo(const TweenCore& c, const void* object) {
  return c.linkObject && static_cast<const void*>(c.linkObject) == object && c.linkLife && c.linkLife->alive;
}

// The shortest turn from a to b.
Quat TurnBetween(const Quat& a, const Quat& b) {
  Quat d = glm::normalize(glm::inverse(a) * b);
  // d and -d are the same rotation, but a negative w means a turn of more than 180 degrees. A 270
  // degree turn has w = -0.71; negated, it is 90 degrees the other way.
  return d.w < 0 ? -d : d;
}

}  // namespace

// Blocks Compact for as long as one exists. It is a count rather than a flag because control calls
// nest, for example a kill inside a callback inside Update.
struct TweenManager::Busy {
  explicit Busy(TweenManager& m) : m(m) { ++m.busy_; }
  ~Busy() { --m.busy_; }
  TweenManager& m;
};

TweenManager::TweenManager(Engine& engine) : engine_(&engine) {
  if (g_manager) log::Warn("A second tween manager replaces the first");
  g_manager = this;
}

TweenManager::~TweenManager() {
  // A newer manager may have taken the pointer already, and it must stay current.
  if (g_manager == this) g_manager = nullptr;
}

TweenManager* TweenManager::Current() { return g_manager; }

void TweenManager::HoldSubscriptions(Subscription frame, Subscription fixed) {
  subscriptions_.Add(std::move(frame));
  subscriptions_.Add(std::move(fixed));
}

void TweenManager::Shutdown() {
  // Subscriptions go first, so no frame phase can enter Update once the lists are empty. With
  // slots_ cleared, Resolve returns null for old handles.
  subscriptions_.DisposeAll();
  running_.clear();
  free_.clear();
  slots_.clear();
  dead_ = 0;
}

// ---- pool and lists --------------------------------------------------------------------------

TweenCore* TweenManager::Create(TweenPlugin plugin, float duration) {
  // Bounds the pile of killed cores when many tweens are made and killed between updates.
  if (!busy_ && dead_ > 32) Compact();
  uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = uint32_t(slots_.size());
    slots_.push_back(std::make_unique<TweenCore>());
  }
  TweenCore& c = *slots_[slot];
  // Incremented before use, so 0 is not handed out here and Resolve can treat it as "no tween".
  c.serial = ++g_serial;
  c.slot = slot;
  c.plugin = plugin;
  // Written as a negated comparison so that NaN is caught along with negative numbers.
  if (!(duration >= 0) || std::isinf(duration)) {
    log::Warn("Tween duration ", duration, " is not a length of time; using 0");
    duration = 0;
  }
  c.duration = duration;
  // A sequence ignores the default ease; otherwise its children would be eased once by themselves
  // and again by the timeline.
  c.ease = plugin == TweenPlugin::Sequence ? Ease::Linear : defaults_.ease;
  c.loopType = defaults_.loopType;
  c.autoKill = defaults_.autoKill;
  c.updateType = defaults_.updateType;
  c.ignoreTimeScale = defaults_.ignoreTimeScale;
  running_.push_back({&c, c.serial});
  return &c;
}

// A killed tween is already out of reach here, even while its core still waits for Compact.
TweenCore* TweenManager::Resolve(uint32_t slot, uint64_t serial) const {
  if (serial == 0 || slot >= slots_.size()) return nullptr;
  TweenCore* c = slots_[slot].get();
  return c->serial == serial && !c->killed ? c : nullptr;
}

TweenCore* TweenManager::CoreOf(const TweenHandle& h) {
  return g_manager ? g_manager->Resolve(h.slot_, h.serial_) : nullptr;
}

void TweenManager::Assign(TweenHandle& h, const TweenCore& c) {
  h.slot_ = c.slot;
  h.serial_ = c.serial;
}

void TweenManager::Assign(TweenHandle& to, const TweenHandle& from) {
  to.slot_ = from.slot_;
  to.serial_ = from.serial_;
}

// A tween placed in a sequence fails this test, because its parent drives it; its own entry
// lingers until the next Compact.
bool TweenManager::Valid(const Entry& e) const {
  return e.core->serial == e.serial && !e.core->killed && !e.core->parent;
}

void TweenManager::Compact() {
  if (busy_) return;
  Busy busy(*this);  // releasing runs destructors of captured state; nothing may compact meanwhile
  auto drop = [this](const Entry& e) {
    TweenCore& c = *e.core;
    if (c.serial != e.serial || c.parent) return true;  // released, or owned by a sequence now
    if (c.killed) {
      Release(c);
      return true;
    }
    return false;
  };
  std::erase_if(running_, drop);
  dead_ = 0;
}

void TweenManager::Release(TweenCore& c) {
  // Children have no usable entry in running_, so they are given back through the sequence that
  // owns them.
  for (auto& item : c.items)
    if (item.child) Release(*item.child);
  // The assignment below destroys callbacks and captured state and also resets the slot number, so
  // the number is carried over.
  const uint32_t slot = c.slot;
  c = TweenCore{};
  c.slot = slot;
  free_.push_back(slot);
}

// ---- advancing -------------------------------------------------------------------------------

void TweenManager::Update(UpdateType type, float deltaTime, float unscaledDeltaTime) {
  // A callback that calls Update again would advance the same tweens twice and disturb the pass in
  // progress.
  if (updating_) return;
  Compact();
  updating_ = true;
  {
    // The inner block ends this hold before the second Compact, which would otherwise return
    // without doing anything.
    Busy busy(*this);
    // Read once, so a callback that changes the time scale affects the next pass and not half of
    // this one.
    const float scale = timeScale_;
    // Tweens made by callbacks are appended past n: they first advance at the next pass.
    // Entries are copied out because appending may move the list.
    for (size_t i = 0, n = running_.size(); i < n; ++i) {
      const Entry e = running_[i];
      if (!Valid(e)) continue;
      TweenCore& c = *e.core;
      // LinkAllows runs before the playing test, so a paused or completed tween is also killed
      // once its object is gone.
      if (c.updateType != type || !LinkAllows(c)) continue;
      if (!c.playing || c.complete) continue;
      const float dt = (c.ignoreTimeScale && type == UpdateType::Normal ? unscaledDeltaTime : deltaTime);
      Advance(c, dt * c.timeScale * scale);
    }
  }
  updating_ = false;
  Compact();
}

// Tells whether the tween may advance in this pass, killing it when its target or bound object no
// longer exists.
bool TweenManager::LinkAllows(TweenCore& c) {
  if (!TargetAlive(c)) {
    KillCore(c, false);
    return false;
  }
  if (!c.linkLife) return true;
  // linkLife is tested first because linkObject may only be followed while the object exists.
  if (!c.linkLife->alive || c.linkObject->destroying()) {
    KillCore(c, false);
    return false;
  }
  if (c.link == LinkBehaviour::KillOnDestroy || c.linkObject->activeInHierarchy()) return true;
  if (c.link == LinkBehaviour::KillOnDisable) KillCore(c, false);
  // Under the remaining link behaviours an inactive object just holds the tween, which continues
  // from the same position later.
  return false;
}

void TweenManager::Advance(TweenCore& c, float dt) {
  if (c.delayElapsed < c.delay) {
    c.delayElapsed += dt;
    if (c.delayElapsed < c.delay) return;
    // Time left over after the delay goes to the tween, so it does not start late. With a delay of
    // 0.5, 0.4 elapsed and a step of 0.25, 0.15 is passed on.
    dt = c.delayElapsed - c.delay;
    c.delayElapsed = c.delay;
  }
  Goto(c, c.position() + dt, true);
}

bool TweenManager::StartCore(TweenCore& c) {
  // Set before onStart fires, so a callback that seeks this tween does not start it a second time.
  c.started = true;
  if (c.duration <= 0 && c.loops < 0) {
    log::Warn("A tween of no length cannot loop forever; it plays once");
    c.loops = 1;
  }
  if (c.plugin == TweenPlugin::Sequence) {
    // The sort must be stable: items that start together keep their list order, which Prepend and
    // front callbacks rely on.
    std::stable_sort(c.items.begin(), c.items.end(),
                     [](const SequenceItem& a, const SequenceItem& b) { return a.start < b.start; });
    // -1 lies before every item, so a callback placed at time 0 still counts as crossed by the
    // first step.
    c.timeline = -1;
  } else if (!c.captured && !Capture(c)) {
    KillCore(c, false);
    return false;
  }
  Fire(c, &TweenCore::onStart);
  return !c.killed;
}

// Takes the present value as the start when the tween first runs, not when it is made, so a tween
// later in a sequence begins where earlier ones left off. StartCore skips this for a tween that
// MakeFrom has already captured. Returns false when the target or bound object is gone.
bool TweenManager::Capture(TweenCore& c) {
  if (!CanWrite(c)) return false;
  switch (c.plugin) {
    case TweenPlugin::Value: {
      Vec4 now(0);
      if (auto* a = std::get_if<ValueAccess<float>>(&c.access)) now.x = a->get();
      else if (auto* a = std::get_if<ValueAccess<int>>(&c.access)) now.x = float(a->get());
      else if (auto* a = std::get_if<ValueAccess<Vec2>>(&c.access)) now = Vec4(a->get(), 0, 0);
      else if (auto* a = std::get_if<ValueAccess<Vec3>>(&c.access)) now = Vec4(a->get(), 0);
      else if (auto* a = std::get_if<ValueAccess<Color>>(&c.access)) now = a->get().ToVec4();
      c.start = now;
      c.end = c.relative ? now + c.param : c.param;
      break;
    }
    case TweenPlugin::LocalPosition:
    case TweenPlugin::Position:
    case TweenPlugin::LocalScale: {
      const Vec3 now = ReadVec3(c);
      Vec3 to = c.relative ? now + Vec3(c.param) : Vec3(c.param);
      // Axes outside the mask end where they start.
      for (int i = 0; i < 3; ++i)
        if (!(c.axisMask & (1 << i))) to[i] = now[i];
      c.start = Vec4(now, 0);
      c.end = Vec4(to, 0);
      break;
    }
    case TweenPlugin::LocalRotation:
    case TweenPlugin::Rotation: {
      const Quat now = c.plugin == TweenPlugin::LocalRotation ? c.transform->localRotation() : c.transform->rotation();
      const Vec3 angles(c.param);
      c.q0 = now;
      // A relative turn adds angles, so it has to be blended as angles: 400 added to 30 ends at
      // 430 and makes more than a full turn, which the shortest turn would lose.
      if (c.relative && (c.rotateMode == RotateMode::Fast || c.rotateMode == RotateMode::FastBeyond360)) {
        c.rotateMode = RotateMode::FastBeyond360;
        c.start = Vec4(math::ToEuler(now), 0);
        c.end = c.start + Vec4(angles, 0);
      } else if (c.rotateMode == RotateMode::FastBeyond360) {
        c.start = Vec4(math::ToEuler(now), 0);
        c.end = Vec4(angles, 0);
      } else if (c.rotateMode == RotateMode::Fast) {
        // Only the shortest turn is kept: going from 0 to 350 degrees runs 10 degrees backward.
        c.q1 = TurnBetween(now, math::Euler(angles));
      } else {
        c.end = Vec4(angles, 0);  // the turn added
      }
      break;
    }
    case TweenPlugin::ShakeLocalScale:
    case TweenPlugin::ShakeLocalPosition:
      c.start = Vec4(ReadVec3(c), 0);
      break;
    case TweenPlugin::ShakeLocalRotation:
      c.q0 = c.transform->localRotation();
      break;
    default: break;
  }
  c.captured = true;
  return true;
}

void TweenManager::MakeFrom(TweenCore& c, bool relative) {
  if (c.plugin == TweenPlugin::Sequence || c.plugin == TweenPlugin::None ||
      c.plugin == TweenPlugin::ShakeLocalScale || c.plugin == TweenPlugin::ShakeLocalPosition ||
      c.plugin == TweenPlugin::ShakeLocalRotation) {
    log::Warn("From() applies to value, move, scale and rotate tweens only");
    return;
  }
  if (c.locked()) {
    log::Warn("From() on a tween that has started or is in a sequence is ignored");
    return;
  }
  c.relative = relative;
  if (!Capture(c)) return;
  if (c.plugin == TweenPlugin::LocalRotation || c.plugin == TweenPlugin::Rotation) {
    const Quat now = c.q0;
    switch (c.rotateMode) {
      case RotateMode::FastBeyond360: std::swap(c.start, c.end); break;
      case RotateMode::LocalAxisAdd:
        c.q0 = now * math::Euler(Vec3(c.end));
        c.end = -c.end;
        break;
      case RotateMode::WorldAxisAdd:
        c.q0 = math::Euler(Vec3(c.end)) * now;
        c.end = -c.end;
        break;
      default: {
        // The rotation that was asked for becomes the starting point, and q1 becomes the turn from
        // there back to where the object is now.
        const Quat from = now * c.q1;
        c.q0 = from;
        c.q1 = TurnBetween(from, now);
        break;
      }
    }
  } else {
    std::swap(c.start, c.end);
  }
  // Shows the from value at once, so the object does not sit at its old value until the first
  // update or through a delay.
  ApplyValue(c, 0, 0);
}

// Moves a tween to a position counted over all its loops, without the delay. Any callback may kill
// the tween, hence the test of killed after each one before the core is used further.
void TweenManager::Goto(TweenCore& c, double to, bool callbacks) {
  if (!c.started) {
    const bool wasComplete = c.complete;
    // OnStart may have killed or completed it.
    if (!StartCore(c) || c.complete != wasComplete) return;
  }
  const double d = c.duration;
  to = std::clamp(to, 0.0, c.fullDuration());
  int tk;
  float tl;
  bool ends = false;
  if (d <= 0) {
    // No length: forward means at the end, unless it is being taken back to its start.
    ends = !(c.complete && to <= 0);
    tk = ends ? c.loops - 1 : 0;
    tl = 0;
  } else if (c.loops >= 0 && to >= c.fullDuration()) {
    ends = true;
    tk = c.loops - 1;
    tl = float(d);
  } else {
    // With d = 2 and to = 5, tk is 2 and tl is 1: halfway through the third loop.
    tk = int(std::floor(to / d));
    tl = float(to - double(tk) * d);
    // Narrowing to float can round tl up to the full duration, which would show the end of the
    // loop instead of a point just before it.
    if (tl >= float(d)) tl = std::nextafter(float(d), 0.0f);
  }

  // Without length, local time is 0 at both ends and cannot show a direction, so taking such a
  // tween back to its start is counted as backward explicitly.
  const bool forward = tk > c.loop || (tk == c.loop && (tl >= c.local) && !(d <= 0 && !ends));
  if (forward) {
    while (c.loop < tk) {
      // Each finished loop is rendered at its end, so a long step skips no sequence item. Going
      // from loop 0 to loop 2 renders twice here and fires onStepComplete twice.
      Render(c, c.loop, c.duration, true, callbacks);
      if (c.killed) return;
      ++c.loop;
      c.local = 0;
      if (callbacks) {
        Fire(c, &TweenCore::onStepComplete);
        if (c.killed) return;
      }
      // Yoyo needs no reset, since its next loop runs the timeline back through the children.
      if (c.plugin == TweenPlugin::Sequence && c.loopType != LoopType::Yoyo) {
        // Restart: the children go back to their start, last first so the earliest values win.
        for (size_t i = c.items.size(); i-- > 0;)
          if (c.items[i].child) RewindCore(*c.items[i].child);
        c.timeline = -1;
        if (c.killed) return;
      }
    }
  } else {
    // Going backward jumps straight to the loop wanted, without rendering those between. Clearing
    // complete lets onComplete fire again later.
    c.loop = tk;
    c.complete = false;
  }
  c.local = tl;
  Render(c, tk, tl, ends, callbacks);
  if (c.killed) return;
  if (callbacks) {
    Fire(c, &TweenCore::onUpdate);
    if (c.killed) return;
  }
  // The loop above covers only the earlier loops, so the last one reports its step here, followed
  // by onComplete.
  if (ends && !c.complete) {
    c.complete = true;
    if (callbacks) {
      Fire(c, &TweenCore::onStepComplete);
      if (c.killed) return;
      Fire(c, &TweenCore::onComplete);
      if (c.killed) return;
    }
    // Children are kept after finishing, because the sequence may loop, rewind or run backward
    // through them.
    if (c.autoKill && !c.parent) KillCore(c, false);
  }
}

void TweenManager::Render(TweenCore& c, int loop, float local, bool atEnd, bool callbacks) {
  if (c.plugin == TweenPlugin::None) return;
  // Loops count from 0, so the odd ones run backward. In loop 1 with d = 2 and local = 0.5, u is
  // 0.25 and v is 0.75.
  const bool back = c.loopType == LoopType::Yoyo && (loop & 1);
  const float d = c.duration;
  const float u = d > 0 ? local / d : (atEnd ? 1.0f : 0.0f);
  const float v = back ? 1 - u : u;
  if (c.plugin == TweenPlugin::Sequence) {
    // Linear timelines take the time as it is, so children start exactly on their marks.
    double t = back ? double(d) - local : double(local);
    if (c.ease != Ease::Linear || c.curve) t = double(Eased(c, v)) * d;
    // An ease can overshoot, but the timeline has nothing outside 0 to d.
    RenderTimeline(c, std::clamp(t, 0.0, double(d)), callbacks);
    return;
  }
  const float cycles = c.loopType == LoopType::Incremental ? float(loop) : 0.0f;
  ApplyValue(c, Eased(c, v), cycles);
}

void TweenManager::RenderTimeline(TweenCore& c, double t, bool callbacks) {
  const double from = c.timeline;
  // Stored before any item runs, so a callback that seeks this sequence moves on from the new
  // time.
  c.timeline = t;
  if (t >= from) {
    for (size_t i = 0; i < c.items.size(); ++i) {
      SequenceItem& item = c.items[i];
      if (!item.child) {
        // The range leaves out from and includes t, so a callback on the border of two steps fires
        // once: at 0.5, it fires in the step from 0 to 0.5 and not in the one from 0.5 to 1.
        if (callbacks && item.callback && item.start > from && item.start <= t) {
          item.callback();
          if (c.killed) return;
        }
        continue;
      }
      const double local = t - item.start;
      if (local < 0) continue;
      // Items whose end has passed are visited too; GotoChild limits the time to their length and
      // returns early if they are already there.
      GotoChild(*item.child, local, true, callbacks);
      if (c.killed) return;
    }
  } else {
    // Going back, the last items are undone first, so where two children drive the same value the
    // earlier one writes last.
    for (size_t i = c.items.size(); i-- > 0;) {
      SequenceItem& item = c.items[i];
      if (!item.child) {
        if (callbacks && item.callback && item.start >= t && item.start < from) {
          item.callback();
          if (c.killed) return;
        }
        continue;
      }
      // A child that was never reached has changed nothing, and moving it would start it and
      // capture values too early.
      if (!item.child->started) continue;
      GotoChild(*item.child, std::max(0.0, t - item.start), false, callbacks);
      if (c.killed) return;
    }
  }
}

// local counts from the item's start and includes the child's delay. With a delay of 0.5 and local
// at 0.3, an unstarted child only records the 0.3, while one being wound back is held at position
// 0.
void TweenManager::GotoChild(TweenCore& ch, double local, bool forward, bool callbacks) {
  double pos = local - ch.delay;
  if (pos < 0) {
    if (!ch.started) {
      ch.delayElapsed = float(local);
      return;
    }
    pos = 0;
  }
  ch.delayElapsed = ch.delay;
  pos = std::min(pos, ch.fullDuration());
  if (ch.started && pos == ch.position()) {
    // Already there; a tween of no length still has to turn around.
    const bool zeroLength = ch.duration <= 0;
    // For a child without length, complete tells which end it is at, so nothing is done when that
    // already matches the direction.
    if (!zeroLength || ch.complete == forward) return;
  }
  Goto(ch, pos, callbacks);
}

// ---- control ---------------------------------------------------------------------------------

void TweenManager::KillCore(TweenCore& c, bool complete) {
  if (c.killed) return;
  Busy busy(*this);
  if (complete) {
    CompleteCore(c);
    // Completing may already have killed it, through autoKill or a callback; going on would count
    // and report the kill twice.
    if (c.killed) return;
  }
  // Marked before onKill fires, so a callback that kills the same tween again returns at once.
  c.killed = true;
  c.playing = false;
  ++dead_;
  Fire(c, &TweenCore::onKill);
  for (size_t i = 0; i < c.items.size(); ++i)
    if (c.items[i].child) KillNested(*c.items[i].child);
}

// Leaves dead_ alone, as children are released along with their sequence and not through entries
// of their own.
void TweenManager::KillNested(TweenCore& c) {
  if (c.killed) return;
  c.killed = true;
  c.playing = false;
  Fire(c, &TweenCore::onKill);
  for (size_t i = 0; i < c.items.size(); ++i)
    if (c.items[i].child) KillNested(*c.items[i].child);
}

void TweenManager::CompleteCore(TweenCore& c) {
  // An endless tween has no end to go to, and a child's position belongs to its sequence.
  if (c.killed || c.complete || c.loops < 0 || c.parent) return;
  Busy busy(*this);
  if (!CanWrite(c)) return KillCore(c, false);
  c.delayElapsed = c.delay;
  Goto(c, c.fullDuration(), true);
}

void TweenManager::GotoCore(TweenCore& c, double position, bool andPlay) {
  if (c.parent) return;
  Busy busy(*this);
  if (!CanWrite(c)) return KillCore(c, false);
  c.delayElapsed = c.delay;
  Goto(c, position, true);
  // Set last, so andPlay overrides a play state that a callback chose on the way.
  if (!c.killed) c.playing = andPlay;
}

// Runs without callbacks and leaves started set, so the captured start values are used again and
// onStart does not fire a second time.
void TweenManager::RewindCore(TweenCore& c) {
  Busy busy(*this);
  if (c.started) {
    Goto(c, 0, false);
    c.complete = false;
    if (c.plugin == TweenPlugin::Sequence) {
      for (size_t i = c.items.size(); i-- > 0;)
        if (c.items[i].child) RewindCore(*c.items[i].child);
      c.timeline = -1;
    }
  }
  c.delayElapsed = 0;
}

void TweenManager::RestartCore(TweenCore& c, bool includeDelay) {
  if (c.parent) return;
  RewindCore(c);
  if (c.killed) return;
  c.delayElapsed = includeDelay ? 0 : c.delay;
  c.playing = true;
}

// ---- sequences -------------------------------------------------------------------------------

namespace {
bool CheckOpen(const TweenCore& seq) {
  // Items are sorted once at start, and a parent copies the span when nesting, so later changes
  // would reach neither.
  if (!seq.locked()) return true;
  log::Warn("A sequence cannot change once it has started or is nested; the addition is ignored");
  return false;
}

// Whether child may go into seq; logs why not.
bool CanNest(const TweenCore& seq, TweenCore& child) {
  if (!CheckOpen(seq) || child.killed) return false;
  const char* why = &child == &seq ? "a sequence cannot contain itself"
                    : child.parent ? "the tween is already in a sequence"
                    : child.started ? "the tween has already started"
                                    : nullptr;
  if (why) {
    log::Warn("Tween not added to the sequence: ", why);
    return false;
  }
  if (child.loops < 0) {
    log::Warn("A tween in a sequence cannot loop forever; it plays once");
    child.loops = 1;
  }
  return true;
}
}  // namespace

bool TweenManager::Insert(TweenCore& seq, double at, TweenCore& child) {
  if (!CanNest(seq, child)) return false;
  if (!(at >= 0)) {
    log::Warn("Sequence insert time ", at, " is before the start; using 0");
    at = 0;
  }
  // The span covers the delay and all loops. A child with a delay of 0.5 and two loops of 1 second
  // spans 2.5, so inserted at 1 it stretches a sequence of 2 seconds to 3.5.
  const double span = double(child.delay) + child.fullDuration();
  seq.items.push_back({at, span, &child, {}});
  child.parent = &seq;
  child.playing = true;
  seq.duration = float(std::max(double(seq.duration), at + span));
  seq.lastStart = at;
  return true;
}

bool TweenManager::Prepend(TweenCore& seq, TweenCore& child) {
  // Tested before anything is shifted, so a refused child leaves the sequence as it was.
  if (!CanNest(seq, child)) return false;
  PrependInterval(seq, double(child.delay) + child.fullDuration());
  Insert(seq, 0, child);
  // At the front, so it comes first among items that start together.
  std::rotate(seq.items.begin(), seq.items.end() - 1, seq.items.end());
  return true;
}

void TweenManager::AppendInterval(TweenCore& seq, double seconds) {
  if (!CheckOpen(seq)) return;
  if (!(seconds >= 0)) {
    log::Warn("Sequence interval ", seconds, " is not a length of time");
    return;
  }
  // A gap is not an item; it exists only as extra duration.
  seq.duration = float(seq.duration + seconds);
}

void TweenManager::PrependInterval(TweenCore& seq, double seconds) {
  if (!CheckOpen(seq)) return;
  if (!(seconds >= 0)) {
    log::Warn("Sequence interval ", seconds, " is not a length of time");
    return;
  }
  for (auto& item : seq.items) item.start += seconds;
  seq.lastStart += seconds;
  seq.duration = float(seq.duration + seconds);
}

void TweenManager::InsertCallback(TweenCore& seq, double at, TweenCallback cb, bool front) {
  if (!CheckOpen(seq) || !cb) return;
  if (!(at >= 0)) at = 0;
  // The null child is what marks an item as a callback in RenderTimeline.
  SequenceItem item{at, 0, nullptr, std::move(cb)};
  if (front) seq.items.insert(seq.items.begin(), std::move(item));
  else seq.items.push_back(std::move(item));
  seq.duration = float(std::max(double(seq.duration), at));
}

// ---- group operations ------------------------------------------------------------------------

template <typename Fn>
int TweenManager::ForMatching(const void* target, Fn fn) {
  Busy busy(*this);
  int n = 0;
  // By index: callbacks may append tweens (which are visited too).
  for (size_t i = 0; i < running_.size(); ++i) {
    const Entry e = running_[i];
    if (!Valid(e)) continue;
    TweenCore& c = *e.core;
    // A tween matches by its target or by the object it is bound to; a null target matches
    // everything.
    if (target && c.target != target && !BoundTo(c, target)) continue;
    fn(c);
    ++n;
  }
  return n;
}

int TweenManager::Kill(const void* target, bool complete) {
  // Null is turned away here because ForMatching would take it to mean every tween.
  if (!target) return 0;
  return ForMatching(target, [&](TweenCore& c) { KillCore(c, complete); });
}

int TweenManager::KillAll(bool complete) {
  return ForMatching(nullptr, [&](TweenCore& c) { KillCore(c, complete); });
}

int TweenManager::KillById(std::string_view id, bool complete) {
  if (id.empty()) return 0;
  Busy busy(*this);
  int n = 0;
  for (size_t i = 0; i < running_.size(); ++i) {
    const Entry e = running_[i];
    if (Valid(e) && e.core->id == id) {
      KillCore(*e.core, complete);
      ++n;
    }
  }
  return n;
}

// The count includes matching tweens that CompleteCore leaves alone, such as endless ones.
int TweenManager::Complete(const void* target) {
  if (!target) return 0;
  return ForMatching(target, [&](TweenCore& c) { CompleteCore(c); });
}

int TweenManager::SetPaused(const void* target, bool paused) {
  if (!target) return 0;
  return ForMatching(target, [&](TweenCore& c) { c.playing = !paused; });
}

bool TweenManager::IsTweening(const void* target) const {
  if (!target) return false;
  for (const Entry& e : running_) {
    if (!Valid(e)) continue;
    const TweenCore& c = *e.core;
    if ((c.target == target || BoundTo(c, target)) && c.playing && !c.complete) return true;
  }
  return false;
}

// Counts paused tweens and finished ones that were not killed, but not the children of sequences.
int TweenManager::activeCount() const {
  int n = 0;
  for (const Entry& e : running_) n += Valid(e);
  return n;
}

}  // namespace engine
