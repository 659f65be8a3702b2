/*
 * Turns calls on tween handles and the Tweens functions into work on TweenCore records obtained
 * from the current TweenManager. Creation takes a core from the manager, fills in what to move and
 * how, and returns a handle to it. Later calls look the core up again through the handle, so a
 * call on a finished or empty handle finds nothing and does nothing. Plain settings are written
 * straight into the core, while whatever ends a tween, moves it in time or arranges a sequence is
 * passed to the manager. Tweens inside a sequence refuse changes to their timing.
 */
#include "engine/tween/tween.h"

#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/tween/tween_core.h"
#include "engine/tween/tween_manager.h"

namespace engine {

namespace {

// Used where a tween is about to be made, so a missing manager is reported there. Bulk calls such
// as Tweens::Kill ask for the current manager directly and stay silent.
TweenManager* Manager() {
  TweenManager* m = TweenManager::Current();
  if (!m) log::Error("No tween manager is installed (InstallTween): the tween is not made");
  return m;
}

// Works for both Tween and Sequence. A null core gives a default handle, which is inert.
template <typename H>
H HandleOf(const TweenCore* c) {
  H h;
  if (c) TweenManager::Assign(h, *c);
  return h;
}

// Timing of a tween in a sequence is fixed by the sequence.
bool TimingOpen(const TweenCore& c, const char* what) {
  // Callers must stop when this returns false. A child's delay, loops, speed and play state would
  // otherwise disagree with the place its sequence gave it.
  if (!c.parent) return true;
  log::Warn(what, " of a tween in a sequence is ignored");
  return false;
}

// In axes, bit 1 stands for x, 2 for y and 4 for z, so 7 drives all three. Components of the
// target whose bit is not set are only placeholders.
Tween TransformTween(Transform& t, TweenPlugin plugin, const Vec3& to, uint8_t axes, float duration) {
  TweenManager* m = Manager();
  if (!m) return {};
  TweenCore* c = m->Create(plugin, duration);
  SceneObject& o = t.object();
  c->transform = &t;
  // The Transform is the target while the object is the link, so Kill and Pause find the tween by
  // either pointer.
  c->target = &t;
  // Bind may later replace the link with another object, but it leaves the guard alone. The tween
  // thus keeps tracking the life of the object whose transform it writes.
  c->guard = o.life();
  c->linkObject = &o;
  c->linkLife = o.life();
  c->param = Vec4(to, 0);
  c->axisMask = axes;
  return HandleOf<Tween>(c);
}

// A random turn of v by up to maxDegrees.
Vec3 Swerve(const Vec3& v, Random& random, float maxDegrees) {
  // The cross product with a random direction gives an axis at a right angle to v, so turning
  // about it moves v by the full angle.
  Vec3 axis = glm::cross(v, random.OnUnitSphere());
  // If the random direction is almost parallel to v, the cross product is close to zero and cannot
  // be normalized. The replacement is the right axis, or up when v already points mostly along x,
  // so it is never parallel to v.
  if (glm::dot(axis, axis) < 1e-8f) axis = glm::cross(v, std::abs(v.x) < 0.9f ? math::kRight : math::kUp);
  const float angle = random.Range(-maxDegrees, maxDegrees);
  // Normalizing again stops rounding errors from adding up, since each swing is derived from the
  // one before.
  return glm::normalize(math::AngleAxis(angle, glm::normalize(axis)) * v);
}

Tween Shake(Transform& t, TweenPlugin plugin, float duration, const Vec3& strength, int vibrato,
            float randomness, bool fadeOut) {
  Tween h = TransformTween(t, plugin, Vec3(0), 7, duration);
  TweenCore* c = TweenManager::CoreOf(h);
  if (!c) return h;
  // The shake points already carry the fade, so the default ease is not laid on top. A SetEase
  // call on the returned handle can still change this.
  c->ease = Ease::Linear;
  // Vibrato counts swings per second: 10 over 0.5 s makes 5. At least 2 are needed, because with 1
  // the list would hold just its two zero end points and nothing would move.
  const int swings = std::max(2, int(float(std::max(vibrato, 1)) * c->duration));
  randomness = std::clamp(randomness, 0.0f, 180.0f);
  // Drawing from the manager's generator makes shakes repeat for the same seed and the same order
  // of calls.
  Random& random = TweenManager::Current()->random();
  // One point more than there are swings. The first and last stay zero, so the shake begins and
  // ends on the original value.
  c->shake.assign(size_t(swings) + 1, Vec3(0));
  Vec3 dir = random.OnUnitSphere();
  for (int i = 1; i < swings; ++i) {
    // Each swing goes to the opposite side and is then turned by a random angle. With a randomness
    // of 0 the object moves back and forth along one line.
    if (i > 1) dir = Swerve(-dir, random, randomness);
    // For 5 swings the factors are 0.8, 0.6, 0.4 and 0.2, leading down to the zero at the end.
    const float fade = fadeOut ? float(swings - i) / float(swings) : 1.0f;
    // The strength multiplies each axis separately, so an axis with strength 0 does not move.
    c->shake[size_t(i)] = dir * strength * fade;
  }
  return h;
}

}  // namespace

// ---- handle queries and control ----------------------------------------------------------------

TweenCore* TweenHandle::core() const { return TweenManager::CoreOf(*this); }

bool TweenHandle::IsActive() const { return core() != nullptr; }

bool TweenHandle::IsPlaying() const {
  const TweenCore* c = core();
  // With auto-kill off a finished tween stays active and its playing flag may still be set, so
  // completion is checked as well.
  return c && c->playing && !c->complete;
}

bool TweenHandle::IsComplete() const {
  const TweenCore* c = core();
  return c && c->complete;
}

bool TweenHandle::IsInSequence() const {
  const TweenCore* c = core();
  return c && c->parent;
}

float TweenHandle::elapsed(bool includeLoops) const {
  const TweenCore* c = core();
  if (!c) return 0;
  return includeLoops ? float(c->position()) : c->local;
}

float TweenHandle::duration(bool includeLoops) const {
  const TweenCore* c = core();
  if (!c) return 0;
  return includeLoops ? float(c->fullDuration()) : c->duration;
}

float TweenHandle::delay() const {
  const TweenCore* c = core();
  return c ? c->delay : 0;
}

int TweenHandle::loops() const {
  const TweenCore* c = core();
  return c ? c->loops : 0;
}

int TweenHandle::completedLoops() const {
  const TweenCore* c = core();
  if (!c) return 0;
  // A finished tween reports its full loop count, whatever value the running counter stopped at.
  return c->complete ? c->loops : c->loop;
}

// The result is a fraction from 0 to 1, not 0 to 100. For four loops of 1 s, half a second into
// the third, it is 2.5 / 4 = 0.625 with loops and 0.5 without.
float TweenHandle::ElapsedPercentage(bool includeLoops) const {
  const TweenCore* c = core();
  if (!c) return 0;
  const double length = includeLoops ? c->fullDuration() : c->duration;
  // Endless tweens have no total length, so their overall progress is reported as 0. Without loops
  // the length of a single loop is used and this does not apply.
  if (std::isinf(length)) return 0;
  // A tween of zero length would divide by zero, so it is either not begun or done.
  if (length <= 0) return c->complete ? 1.0f : 0.0f;
  return float((includeLoops ? c->position() : c->local) / length);
}

void TweenHandle::Play() {
  // Sets the flag only. A finished tween does not run again through this; Restart is the call for
  // that.
  if (TweenCore* c = core(); c && TimingOpen(*c, "Play")) c->playing = true;
}

void TweenHandle::Pause() {
  if (TweenCore* c = core(); c && TimingOpen(*c, "Pause")) c->playing = false;
}

void TweenHandle::TogglePause() {
  if (TweenCore* c = core(); c && TimingOpen(*c, "Pause")) c->playing = !c->playing;
}

void TweenHandle::Kill(bool complete) {
  // A core was found through the manager, so Current() is used without another check here and in
  // the calls below.
  if (TweenCore* c = core(); c && TimingOpen(*c, "Kill")) TweenManager::Current()->KillCore(*c, complete);
}

void TweenHandle::Complete() {
  if (TweenCore* c = core(); c && TimingOpen(*c, "Complete")) TweenManager::Current()->CompleteCore(*c);
}

void TweenHandle::Restart(bool includeDelay) {
  if (TweenCore* c = core(); c && TimingOpen(*c, "Restart"))
    TweenManager::Current()->RestartCore(*c, includeDelay);
}

void TweenHandle::Rewind() {
  if (TweenCore* c = core(); c && TimingOpen(*c, "Rewind")) {
    TweenManager::Current()->RewindCore(*c);
    // The core may have been killed by the time RewindCore returns, so the flag is written only if
    // it is still in use. Unlike Restart, a rewound tween stays paused.
    if (!c->killed) c->playing = false;
  }
}

void TweenHandle::Goto(float position, bool andPlay) {
  if (TweenCore* c = core(); c && TimingOpen(*c, "Goto"))
    TweenManager::Current()->GotoCore(*c, position, andPlay);
}

// ---- settings ----------------------------------------------------------------------------------

void TweenHandle::SetEase(Ease ease) {
  if (TweenCore* c = core()) {
    c->ease = ease;
    // Drops a curve set earlier, so that the named ease takes effect.
    c->curve.reset();
  }
}

void TweenHandle::SetEase(Ease ease, float overshootOrAmplitude) {
  if (TweenCore* c = core()) {
    SetEase(ease);
    // The single number means amplitude for the elastic eases and overshoot for the others. The
    // range check relies on the elastic values standing next to each other in the enum.
    if (ease >= Ease::InElastic && ease <= Ease::InOutElastic) c->easeOptions.amplitude = overshootOrAmplitude;
    else c->easeOptions.overshoot = overshootOrAmplitude;
  }
}

void TweenHandle::SetEase(Ease ease, float amplitude, float period) {
  if (TweenCore* c = core()) {
    SetEase(ease);
    c->easeOptions.amplitude = amplitude;
    c->easeOptions.period = period;
  }
}

void TweenHandle::SetEase(std::shared_ptr<const Curve> curve) {
  if (TweenCore* c = core()) c->curve = std::move(curve);
}

void TweenHandle::SetDelay(float seconds) {
  TweenCore* c = core();
  if (!c || !TimingOpen(*c, "SetDelay")) return;
  // Written as a negated comparison so that NaN is caught too; a test for seconds < 0 would let it
  // through.
  if (!(seconds >= 0) || std::isinf(seconds)) {
    log::Warn("Tween delay ", seconds, " is not a length of time; using 0");
    seconds = 0;
  }
  c->delay = seconds;
}

void TweenHandle::SetLoops(int loops) {
  // Changes the count and keeps the loop type set before.
  if (TweenCore* c = core()) SetLoops(loops, c->loopType);
}

void TweenHandle::SetLoops(int loops, LoopType type) {
  TweenCore* c = core();
  if (!c || !TimingOpen(*c, "SetLoops")) return;
  if (loops < -1) {
    log::Warn("Tween loops ", loops, ": only -1 means endless; looping forever");
    loops = -1;
  }
  // Zero becomes one, so a tween plays at least once. Of the negative values only -1 can arrive
  // here, the others having been turned into it above.
  c->loops = loops == 0 ? 1 : loops;
  c->loopType = type;
}

void TweenHandle::SetUpdate(UpdateType type, bool ignoreTimeScale) {
  TweenCore* c = core();
  if (!c || !TimingOpen(*c, "SetUpdate")) return;
  c->updateType = type;
  c->ignoreTimeScale = ignoreTimeScale;
}

void TweenHandle::SetTimeScale(float scale) {
  TweenCore* c = core();
  if (!c || !TimingOpen(*c, "SetTimeScale")) return;
  // Negative factors and NaN both become 0, which stops the tween; time does not run backwards.
  c->timeScale = scale >= 0 ? scale : 0;
}

void TweenHandle::SetRelative(bool relative) {
  // Only a flag, so it has to be set before the tween works out its end value.
  if (TweenCore* c = core()) c->relative = relative;
}

void TweenHandle::From(bool relative) {
  // Goes through the manager because the start value is applied at once, not when the tween begins
  // to run.
  if (TweenCore* c = core()) TweenManager::Current()->MakeFrom(*c, relative);
}

void TweenHandle::SetId(std::string id) {
  if (TweenCore* c = core()) c->id = std::move(id);
}

void TweenHandle::SetTarget(const void* target) {
  // Changes only the pointer that Kill, Pause and similar calls compare with. The transform being
  // moved and its guard stay the same.
  if (TweenCore* c = core()) c->target = target;
}

void TweenHandle::Bind(SceneObject& object, LinkBehaviour behaviour) {
  if (TweenCore* c = core()) {
    // There is one link per tween, so a later Bind replaces the earlier one, including the link a
    // transform tween gets when it is made.
    c->linkObject = &object;
    c->linkLife = object.life();
    c->link = behaviour;
  }
}

void TweenHandle::SetAutoKill(bool autoKill) {
  if (TweenCore* c = core()) c->autoKill = autoKill;
}

void TweenHandle::OnStart(TweenCallback cb) {
  // Each event has a single slot: setting a callback again replaces the previous one.
  if (TweenCore* c = core()) c->onStart = std::move(cb);
}
void TweenHandle::OnUpdate(TweenCallback cb) {
  if (TweenCore* c = core()) c->onUpdate = std::move(cb);
}
void TweenHandle::OnStepComplete(TweenCallback cb) {
  if (TweenCore* c = core()) c->onStepComplete = std::move(cb);
}
void TweenHandle::OnComplete(TweenCallback cb) {
  if (TweenCore* c = core()) c->onComplete = std::move(cb);
}
void TweenHandle::OnKill(TweenCallback cb) {
  if (TweenCore* c = core()) c->onKill = std::move(cb);
}

// ---- sequences ---------------------------------------------------------------------------------

Sequence& Sequence::Append(const TweenHandle& tween) {
  TweenCore* s = core();
  TweenCore* t = TweenManager::CoreOf(tween);
  // The current length of the sequence is where the new tween starts. If either handle is inert,
  // the sequence is left as it was.
  if (s && t) TweenManager::Current()->Insert(*s, s->duration, *t);
  return *this;
}

Sequence& Sequence::Prepend(const TweenHandle& tween) {
  TweenCore* s = core();
  TweenCore* t = TweenManager::CoreOf(tween);
  if (s && t) TweenManager::Current()->Prepend(*s, *t);
  return *this;
}

Sequence& Sequence::Join(const TweenHandle& tween) {
  TweenCore* s = core();
  TweenCore* t = TweenManager::CoreOf(tween);
  // Uses the start time the sequence recorded last, so the tween runs alongside the one added
  // before it instead of after it.
  if (s && t) TweenManager::Current()->Insert(*s, s->lastStart, *t);
  return *this;
}

Sequence& Sequence::Insert(float at, const TweenHandle& tween) {
  TweenCore* s = core();
  TweenCore* t = TweenManager::CoreOf(tween);
  if (s && t) TweenManager::Current()->Insert(*s, at, *t);
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  if (TweenCore* s = core()) TweenManager::Current()->AppendInterval(*s, seconds);
  return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
  if (TweenCore* s = core()) TweenManager::Current()->PrependInterval(*s, seconds);
  return *this;
}

Sequence& Sequence::AppendCallback(TweenCallback cb) {
  if (TweenCore* s = core()) TweenManager::Current()->InsertCallback(*s, s->duration, std::move(cb), false);
  return *this;
}

Sequence& Sequence::PrependCallback(TweenCallback cb) {
  // The last argument marks this as a prepend, which sets it apart from InsertCallback at time 0.
  if (TweenCore* s = core()) TweenManager::Current()->InsertCallback(*s, 0, std::move(cb), true);
  return *this;
}

Sequence& Sequence::InsertCallback(float at, TweenCallback cb) {
  if (TweenCore* s = core()) TweenManager::Current()->InsertCallback(*s, at, std::move(cb), false);
  return *this;
}

Sequence::operator Tween() const {
  // The new handle refers to the same core, so killing or pausing through either one affects both.
  Tween t;
  TweenManager::Assign(t, *this);
  return t;
}

// ---- Tweens ------------------------------------------------------------------------------------

Tween Tweens::LocalMove(Transform& t, const Vec3& to, float d) {
  return TransformTween(t, TweenPlugin::LocalPosition, to, 7, d);
}
Tween Tweens::Move(Transform& t, const Vec3& to, float d) {
  return TransformTween(t, TweenPlugin::Position, to, 7, d);
}
// The single-axis versions put the value into its own component and set only that bit, so other
// code can keep moving the remaining axes.
Tween Tweens::LocalMoveX(Transform& t, float to, float d) {
  return TransformTween(t, TweenPlugin::LocalPosition, {to, 0, 0}, 1, d);
}
Tween Tweens::LocalMoveY(Transform& t, float to, float d) {
  return TransformTween(t, TweenPlugin::LocalPosition, {0, to, 0}, 2, d);
}
Tween Tweens::LocalMoveZ(Transform& t, float to, float d) {
  return TransformTween(t, TweenPlugin::LocalPosition, {0, 0, to}, 4, d);
}
Tween Tweens::MoveX(Transform& t, float to, float d) { return TransformTween(t, TweenPlugin::Position, {to, 0, 0}, 1, d); }
Tween Tweens::MoveY(Transform& t, float to, float d) { return TransformTween(t, TweenPlugin::Position, {0, to, 0}, 2, d); }
Tween Tweens::MoveZ(Transform& t, float to, float d) { return TransformTween(t, TweenPlugin::Position, {0, 0, to}, 4, d); }
Tween Tweens::Scale(Transform& t, const Vec3& to, float d) {
  return TransformTween(t, TweenPlugin::LocalScale, to, 7, d);
}
Tween Tweens::Scale(Transform& t, float to, float d) { return TransformTween(t, TweenPlugin::LocalScale, Vec3(to), 7, d); }
Tween Tweens::ScaleX(Transform& t, float to, float d) { return TransformTween(t, TweenPlugin::LocalScale, {to, 0, 0}, 1, d); }
Tween Tweens::ScaleY(Transform& t, float to, float d) { return TransformTween(t, TweenPlugin::LocalScale, {0, to, 0}, 2, d); }
Tween Tweens::ScaleZ(Transform& t, float to, float d) { return TransformTween(t, TweenPlugin::LocalScale, {0, 0, to}, 4, d); }

Tween Tweens::LocalRotate(Transform& t, const Vec3& euler, float d, RotateMode mode) {
  Tween h = TransformTween(t, TweenPlugin::LocalRotation, euler, 7, d);
  // The mode is stored right after creation, before the tween has been advanced. With no manager
  // the handle is empty and is passed on as it is.
  if (TweenCore* c = TweenManager::CoreOf(h)) c->rotateMode = mode;
  return h;
}

Tween Tweens::Rotate(Transform& t, const Vec3& euler, float d, RotateMode mode) {
  Tween h = TransformTween(t, TweenPlugin::Rotation, euler, 7, d);
  if (TweenCore* c = TweenManager::CoreOf(h)) c->rotateMode = mode;
  return h;
}

Tween Tweens::ShakeScale(Transform& t, float d, float strength, int vibrato, float randomness, bool fadeOut) {
  // A single number gives all three axes the same strength.
  return Shake(t, TweenPlugin::ShakeLocalScale, d, Vec3(strength), vibrato, randomness, fadeOut);
}
Tween Tweens::ShakeScale(Transform& t, float d, const Vec3& strength, int vibrato, float randomness, bool fadeOut) {
  return Shake(t, TweenPlugin::ShakeLocalScale, d, strength, vibrato, randomness, fadeOut);
}
Tween Tweens::ShakeRotation(Transform& t, float d, float strength, int vibrato, float randomness, bool fadeOut) {
  return Shake(t, TweenPlugin::ShakeLocalRotation, d, Vec3(strength), vibrato, randomness, fadeOut);
}
Tween Tweens::ShakeRotation(Transform& t, float d, const Vec3& strength, int vibrato, float randomness,
                            bool fadeOut) {
  return Shake(t, TweenPlugin::ShakeLocalRotation, d, strength, vibrato, randomness, fadeOut);
}
Tween Tweens::ShakePosition(Transform& t, float d, float strength, int vibrato, float randomness, bool fadeOut) {
  return Shake(t, TweenPlugin::ShakeLocalPosition, d, Vec3(strength), vibrato, randomness, fadeOut);
}
Tween Tweens::ShakePosition(Transform& t, float d, const Vec3& strength, int vibrato, float randomness,
                            bool fadeOut) {
  return Shake(t, TweenPlugin::ShakeLocalPosition, d, strength, vibrato, randomness, fadeOut);
}

Tween Tweens::MakeValue(AnyValueAccess access, const Vec4& end, float duration, Object* owner) {
  const bool complete = std::visit(
      [](const auto& a) {
        // An access that was never filled holds monostate, which has no get or set member. The
        // branch must be decided at compile time, or the other one would not compile for it.
        if constexpr (std::is_same_v<std::decay_t<decltype(a)>, std::monostate>) return false;
        else return bool(a.get) && bool(a.set);
      },
      access);
  // Checked before a core is taken, so a bad call leaves nothing to clean up.
  if (!complete) {
    log::Error("Tweens::To needs both a getter and a setter; no tween is made");
    return {};
  }
  TweenManager* m = Manager();
  if (!m) return {};
  TweenCore* c = m->Create(TweenPlugin::Value, duration);
  c->access = std::move(access);
  c->param = end;
  // The owner serves both as the target for Kill and as the guard on its lifetime. Without one,
  // the caller has to use Bind or SetTarget to get either effect.
  if (owner) {
    c->target = owner;
    c->guard = owner->life();
  }
  return HandleOf<Tween>(c);
}

Tween Tweens::DelayedCall(float delay, TweenCallback cb, bool ignoreTimeScale) {
  TweenManager* m = Manager();
  if (!m) return {};
  // The wait is the tween's duration, not its delay, and there is no property to change. A
  // SetDelay on the handle therefore adds to the wait.
  TweenCore* c = m->Create(TweenPlugin::None, delay);
  c->ease = Ease::Linear;
  c->ignoreTimeScale = ignoreTimeScale;
  // Set explicitly, so the call follows normal frames unless SetUpdate says otherwise afterwards.
  c->updateType = UpdateType::Normal;
  // The callback takes the ordinary completion slot, so calling OnComplete on the returned handle
  // replaces it.
  c->onComplete = std::move(cb);
  return HandleOf<Tween>(c);
}

Sequence Tweens::NewSequence() {
  TweenManager* m = Manager();
  if (!m) return {};
  // Starts with length 0, so the first Append begins at time 0.
  return HandleOf<Sequence>(m->Create(TweenPlugin::Sequence, 0));
}

int Tweens::Kill(const void* target, bool complete) {
  TweenManager* m = TweenManager::Current();
  // The result is the number of tweens affected; having no manager counts as none and is not an
  // error.
  return m ? m->Kill(target, complete) : 0;
}
int Tweens::KillById(std::string_view id, bool complete) {
  TweenManager* m = TweenManager::Current();
  return m ? m->KillById(id, complete) : 0;
}
int Tweens::KillAll(bool complete) {
  TweenManager* m = TweenManager::Current();
  return m ? m->KillAll(complete) : 0;
}
int Tweens::Complete(const void* target) {
  TweenManager* m = TweenManager::Current();
  return m ? m->Complete(target) : 0;
}
int Tweens::Pause(const void* target) {
  TweenManager* m = TweenManager::Current();
  // Pause and Play share one manager call and differ only in the flag.
  return m ? m->SetPaused(target, true) : 0;
}
int Tweens::Play(const void* target) {
  TweenManager* m = TweenManager::Current();
  return m ? m->SetPaused(target, false) : 0;
}
bool Tweens::IsTweening(const void* target) {
  TweenManager* m = TweenManager::Current();
  return m && m->IsTweening(target);
}
int Tweens::ActiveCount() {
  TweenManager* m = TweenManager::Current();
  return m ? m->activeCount() : 0;
}

TweenDefaults& Tweens::defaults() {
  static TweenDefaults fallback;  // when no manager is installed: read, but not used
  TweenManager* m = TweenManager::Current();
  // The reference belongs to the manager that is current now, so it should be fetched again
  // instead of being kept beyond that engine's life.
  return m ? m->defaults() : fallback;
}

void Tweens::SetTimeScale(float scale) {
  if (TweenManager* m = TweenManager::Current()) m->SetTimeScale(scale);
}

float Tweens::timeScale() {
  TweenManager* m = TweenManager::Current();
  // Without a manager the neutral factor 1 is returned, and setting a scale has no effect.
  return m ? m->timeScale() : 1.0f;
}

}  // namespace engine
