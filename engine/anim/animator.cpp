/*
 * Runs a controller's state machine on each layer and writes the blended pose to the bones below
 * the animator's object. Evaluate is the frame step: it picks up controller changes, binds track
 * paths to bones if needed, advances each layer and starts transitions, then samples and writes
 * the pose, and sends the collected clip events last. Play and CrossFade change only a layer's
 * playback record, so bones move at the next Evaluate. Restart rebuilds parameters and layers in
 * the controller's order, and the same indices are used on both sides, so code that indexes them
 * needs a successful Sync first.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/system.h"
#include "engine/content/registry.h"
#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"

namespace engine {

namespace {
// Sizes the stack arrays of blend weights, so sampling a blend tree needs no heap allocation.
constexpr size_t kMaxBlendChildren = AnimatorMotion::kMaxChildren;
}

bool AnimatorStateInfo::IsName(std::string_view n) const {
  if (!valid()) return false;
  if (n == name) return true;
  // Also accepts the layer-qualified form: layer "Base" and state "Run" match "Base.Run", 4 + 1 +
  // 3 characters. The length test comes first, which keeps the index of the dot in range.
  return n.size() == layerName.size() + 1 + name.size() && n.starts_with(layerName) &&
         n[layerName.size()] == '.' && n.ends_with(name);
}

namespace {

const char* ParameterTypeName(AnimatorParameterType t) {
  switch (t) {
    case AnimatorParameterType::Float: return "Float";
    case AnimatorParameterType::Int: return "Int";
    case AnimatorParameterType::Bool: return "Bool";
    case AnimatorParameterType::Trigger: return "Trigger";
  }
  return "?";
}

// Depth first, starting with the object itself; when names repeat, the first one met wins.
SceneObject* FindByName(SceneObject& o, const std::string& name) {
  if (o.name() == name) return &o;
  for (Transform* c : o.transform().children())
    if (SceneObject* found = FindByName(c->object(), name)) return found;
  return nullptr;
}

// Whether normalized time reaching `now` from `prev` passes the exit point: below 1 it comes
// round once per loop (0.75, 1.75, …); from 1 on it is reached once and stays reached.
bool CrossedExitTime(float exitTime, float prev, float now) {
  // Standing still or playing in reverse doesn't reach an exit point.
  if (now <= prev) return false;
  if (exitTime >= 1) return now >= exitTime;
  // The last exit point at or before now. For exit time 0.75, prev 1.7 and now 1.8 this is
  // floor(1.05) + 0.75 = 1.75, which lies in (1.7, 1.8], so it was crossed.
  float at = std::floor(now - exitTime) + exitTime;
  return at > prev && at <= now;
}

}  // namespace

// ---- controller and parameters ----

bool Animator::Sync() {
  // Comparing pointers catches a controller assigned straight to the field. running_ is set before
  // Restart because Restart reads it.
  if (controller.ptr != running_) {
    running_ = controller.ptr;
    Restart();
  }
  return running_ != nullptr;
}

// Drops everything tied to the old controller, including the list of warnings already given, so
// the new one can warn afresh. Bones are not looked up here; bindDirty_ leaves that to the next
// Evaluate or UnboundPaths.
void Animator::Restart() {
  params_.clear();
  layers_.clear();
  warned_.clear();
  bindDirty_ = true;
  bindings_.clear();
  clipTracks_.clear();
  frozen_.clear();
  written_.clear();
  if (!running_) return;
  for (const AnimatorParameter& p : running_->parameters)
    params_.push_back({p.defaultFloat, p.defaultInt, p.type == AnimatorParameterType::Bool && p.defaultBool});
  for (const AnimatorLayer& l : running_->layers) {
    LayerRun run;
    run.current.state = l.defaultState;
    run.weight = l.weight;
    layers_.push_back(run);
  }
}

void Animator::SetRuntimeAnimatorController(std::shared_ptr<AnimatorController> c) {
  controller.ptr = std::move(c);
  controller.path.clear();
  // Clearing running_ makes Sync see a change even when the same controller is set again, so
  // setting it restarts playback.
  running_ = nullptr;
  Restart();
  Sync();
}

bool Animator::SetController(const std::string& resourcePath) {
  // A failed load returns before anything is touched, so the present controller keeps playing.
  auto c = engine().Get<Resources>().Load<AnimatorController>(resourcePath);
  if (!c) {
    log::Error("Animator on '", name(), "': no controller \"", resourcePath, "\"");
    return false;
  }
  SetRuntimeAnimatorController(std::move(c));
  // Stored after the call above, which clears the path.
  controller.path = resourcePath;
  return true;
}

// Logs once per key until the next Restart, so a bad call made every frame doesn't flood the log.
// State names carry the prefix "play:" to keep them apart from parameters of the same name.
void Animator::Warn(const std::string& key, const std::string& message) const {
  if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
  warned_.push_back(key);
  log::Warn("Animator on '", name(), "': ", message);
}

// Gives the parameter's index, or -1 after a warning when there is no controller, no such name or
// the wrong type. Setters then do nothing and getters return zero or false.
int Animator::ParamIndex(const std::string& pname, AnimatorParameterType type, const char* what) const {
  if (!Sync()) {
    Warn("\n", "no controller");
    return -1;
  }
  int i = running_->FindParameter(pname);
  if (i < 0) {
    Warn(pname, "no parameter \"" + pname + "\"");
    return -1;
  }
  AnimatorParameterType actual = running_->parameters[i].type;
  // Reading a trigger through GetBool is the one mismatch let through; SetBool on a trigger is
  // refused.
  bool fits = actual == type || (type == AnimatorParameterType::Bool && actual == AnimatorParameterType::Trigger &&
                                 std::string_view(what) == "GetBool");
  if (!fits) {
    Warn(pname, std::string(what) + " on " + ParameterTypeName(actual) + " parameter \"" + pname + "\"");
    return -1;
  }
  return i;
}

void Animator::SetFloat(const std::string& n, float v) {
  if (int i = ParamIndex(n, AnimatorParameterType::Float, "SetFloat"); i >= 0) params_[i].f = v;
}
void Animator::SetInteger(const std::string& n, int v) {
  if (int i = ParamIndex(n, AnimatorParameterType::Int, "SetInteger"); i >= 0) params_[i].i = v;
}
void Animator::SetBool(const std::string& n, bool v) {
  if (int i = ParamIndex(n, AnimatorParameterType::Bool, "SetBool"); i >= 0) params_[i].b = v;
}
void Animator::SetTrigger(const std::string& n) {
  if (int i = ParamIndex(n, AnimatorParameterType::Trigger, "SetTrigger"); i >= 0) params_[i].b = true;
}
void Animator::ResetTrigger(const std::string& n) {
  if (int i = ParamIndex(n, AnimatorParameterType::Trigger, "ResetTrigger"); i >= 0) params_[i].b = false;
}
float Animator::GetFloat(const std::string& n) const {
  int i = ParamIndex(n, AnimatorParameterType::Float, "GetFloat");
  return i >= 0 ? params_[i].f : 0.0f;
}
int Animator::GetInteger(const std::string& n) const {
  int i = ParamIndex(n, AnimatorParameterType::Int, "GetInteger");
  return i >= 0 ? params_[i].i : 0;
}
bool Animator::GetBool(const std::string& n) const {
  int i = ParamIndex(n, AnimatorParameterType::Bool, "GetBool");
  return i >= 0 && params_[i].b;
}
bool Animator::HasParameter(const std::string& n) const { return Sync() && running_->FindParameter(n) >= 0; }

// ---- states ----

bool Animator::FindState(const std::string& stateName, int& layer, int& state) const {
  // A negative layer searches all layers in order and the first match wins. Both output arguments
  // are written only on success.
  if (!running_) return false;
  int from = layer < 0 ? 0 : layer, to = layer < 0 ? int(running_->layers.size()) : layer + 1;
  if (to > int(running_->layers.size())) return false;
  for (int l = from; l < to; ++l) {
    const AnimatorLayer& al = running_->layers[l];
    int s = al.FindState(stateName);
    // If the bare name fails, "Layer.State" is tried: on layer "Base", "Base.Run" is looked up as
    // "Run". The length test asks for at least one character after the dot.
    if (s < 0 && stateName.size() > al.name.size() + 1 && stateName.starts_with(al.name) &&
        stateName[al.name.size()] == '.')
      s = al.FindState(std::string_view(stateName).substr(al.name.size() + 1));
    if (s >= 0) {
      layer = l;
      state = s;
      return true;
    }
  }
  return false;
}

void Animator::Play(const std::string& state) { Play(state, -1, kKeepTime); }

void Animator::Play(const std::string& stateName, int layer, float normalizedTime) {
  int l = layer, s = -1;
  if (!Sync() || !FindState(stateName, l, s)) {
    Warn("play:" + stateName, "no state \"" + stateName + "\" to play");
    return;
  }
  LayerRun& run = layers_[l];
  // Without an explicit time, playing the state that already runs is a no-op, so calling Play
  // every frame doesn't hold it at its start. Giving a time restarts it.
  if (normalizedTime == kKeepTime && !run.fading && !run.current.frozen && run.current.state == s) return;
  Playback p;
  p.state = s;
  p.time = p.prev = normalizedTime == kKeepTime ? 0 : normalizedTime;
  run.current = p;
  run.next = {};
  run.fading = false;
}

void Animator::CrossFade(const std::string& stateName, float duration, int layer, float normalizedTime) {
  int l = layer, s = -1;
  if (!Sync() || !FindState(stateName, l, s)) {
    Warn("play:" + stateName, "no state \"" + stateName + "\" to cross-fade to");
    return;
  }
  LayerRun& run = layers_[l];
  if (normalizedTime == kKeepTime) {
    // During a fade the state being faded to counts as the present one, so repeated calls let the
    // fade go on.
    if ((run.fading ? run.next.state : run.current.state) == s) return;
    normalizedTime = 0;
  }
  StartFade(l, s, std::max(0.0f, duration), normalizedTime);
}

void Animator::StartFade(int layer, int state, float duration, float startTime) {
  LayerRun& run = layers_[layer];
  Playback dest;
  dest.state = state;
  dest.time = dest.prev = startTime;
  // No duration means a hard cut, which also drops any running fade. It keeps zero out of
  // fadeDuration, by which the pose code divides.
  if (duration <= 0) {
    run.current = dest;
    run.next = {};
    run.fading = false;
    return;
  }
  // A state can't fade from itself, and a fade that is cut short has no single source:
  // both start from the pose as it stands.
  if (run.fading || run.current.state == state) Freeze(layer);
  // Freeze reads the old target and fade progress, so the new ones may be stored only after it.
  run.next = dest;
  run.fading = true;
  run.fadeElapsed = 0;
  run.fadeDuration = duration;
}

void Animator::Freeze(int layer) {
  LayerRun& run = layers_[layer];
  // The layer keeps the identity of whichever side weighs more: 0.25 s into a 0.5 s fade it
  // becomes the destination. Only the state information comes from it; the pose comes from the
  // captured bones.
  if (run.fading && run.fadeElapsed * 2 >= run.fadeDuration) run.current = run.next;
  run.current.frozen = true;
  // Before the first Bind there are no pose buffers to capture into.
  if (size_t(layer) >= frozen_.size()) return;
  std::vector<Pose>& pose = frozen_[layer];
  const std::vector<uint8_t>& written = written_[layer];
  for (size_t b = 0; b < bindings_.size(); ++b) {
    pose[b].mask = 0;
    SceneObject* bone = bindings_[b].bone.get();
    // Only channels this layer wrote in the last pose are kept, so the later fade doesn't hold
    // bones the layer never moved.
    if (!bone || !written[b]) continue;
    const Transform& t = bone->transform();
    pose[b] = {t.localPosition(), t.localRotation(), t.localScale(), written[b]};
  }
}

// A negative layer is refused here, since FindState would take it to mean all layers.
bool Animator::HasState(int layer, const std::string& state) const {
  int l = layer, s;
  return Sync() && layer >= 0 && FindState(state, l, s);
}

int Animator::layerCount() const { return Sync() ? int(layers_.size()) : 0; }

int Animator::GetLayerIndex(const std::string& layerName) const {
  if (!Sync()) return -1;
  for (size_t i = 0; i < running_->layers.size(); ++i)
    if (running_->layers[i].name == layerName) return int(i);
  return -1;
}

float Animator::GetLayerWeight(int layer) const {
  return Sync() && layer >= 0 && layer < int(layers_.size()) ? layers_[layer].weight : 0.0f;
}

void Animator::SetLayerWeight(int layer, float weight) {
  if (Sync() && layer >= 0 && layer < int(layers_.size())) layers_[layer].weight = std::clamp(weight, 0.0f, 1.0f);
}

bool Animator::IsInTransition(int layer) const {
  return Sync() && layer >= 0 && layer < int(layers_.size()) && layers_[layer].fading;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  if (!Sync() || layer < 0 || layer >= int(layers_.size())) return {};
  return Info(layer, layers_[layer].current);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
  if (!Sync() || layer < 0 || layer >= int(layers_.size()) || !layers_[layer].fading) return {};
  return Info(layer, layers_[layer].next);
}

AnimatorStateInfo Animator::Info(int layer, const Playback& p) const {
  AnimatorStateInfo info;
  const AnimatorLayer& l = running_->layers[layer];
  if (p.state < 0) return info;
  const AnimatorState& s = l.states[p.state];
  info.name = s.name;
  info.layerName = l.name;
  info.tag = s.tag;
  // Not wrapped: 2.25 is a quarter into the third pass of a looping clip.
  info.normalizedTime = p.time;
  info.length = StateLength(l, p.state);
  info.speed = StateSpeed(s);
  const AnimationClip* clip = HeaviestClip(s.motion);
  info.loop = clip && clip->loop;
  return info;
}

// Spreads a total weight of 1 over the one or two children around the parameter's value. Needs at
// least one child, rising thresholds and room in out for every child. A motion without a parameter
// blends at 0.
void Animator::BlendWeights(const AnimatorMotion& m, float* out) const {
  const size_t n = m.children.size();
  std::fill(out, out + n, 0.0f);
  float v = m.blendParameterIndex >= 0 ? params_[m.blendParameterIndex].f : 0.0f;
  if (v <= m.children.front().threshold) {
    out[0] = 1;
    return;
  }
  if (v >= m.children.back().threshold) {
    out[n - 1] = 1;
    return;
  }
  for (size_t k = 0; k + 1 < n; ++k) {
    float a = m.children[k].threshold, b = m.children[k + 1].threshold;
    // With thresholds 0, 2 and 6 and a value of 3, t is (3 - 2) / (6 - 2) = 0.25, giving weights
    // 0, 0.75 and 0.25. The strict upper test means a pair of equal thresholds is skipped and
    // never divided by.
    if (v >= a && v < b) {
      float t = (v - a) / (b - a);
      out[k] = 1 - t;
      out[k + 1] = t;
      return;
    }
  }
}

// Stands for the whole blend where one clip must answer, as for events and the loop flag. Equal
// weights go to the earlier child, and the result can be null.
const AnimationClip* Animator::HeaviestClip(const AnimatorMotion& m) const {
  if (!m.isBlendTree()) return m.clip >= 0 ? running_->clips[m.clip].get() : nullptr;
  float w[kMaxBlendChildren];
  size_t n = std::min(m.children.size(), kMaxBlendChildren);
  BlendWeights(m, w);
  size_t best = std::max_element(w, w + n) - w;
  int clip = m.children[best].clip;
  return clip >= 0 ? running_->clips[clip].get() : nullptr;
}

float Animator::StateLength(const AnimatorLayer& layer, int state) const {
  const AnimatorMotion& m = layer.states[state].motion;
  auto lengthOf = [&](int clip) {
    const AnimationClip* c = clip >= 0 ? running_->clips[clip].get() : nullptr;
    // A missing clip counts as one second long, so its state still advances and can reach an exit
    // time.
    return c ? c->length : 1.0f;
  };
  if (!m.isBlendTree()) return lengthOf(m.clip);
  float w[kMaxBlendChildren];
  BlendWeights(m, w);
  // Children share one normalized time, so the blend takes their weighted length: 1 s at 0.75 and
  // 2 s at 0.25 give 1.25 s.
  float length = 0;
  for (size_t k = 0; k < m.children.size() && k < kMaxBlendChildren; ++k)
    if (w[k] > 0) length += w[k] * lengthOf(m.children[k].clip);
  // Advance divides by this, so a blended length must stay above zero.
  return std::max(length, 1e-4f);
}

float Animator::StateSpeed(const AnimatorState& s) const {
  // The parameter scales the state's own speed: 0 holds the state still and a negative product
  // plays it backwards.
  return s.speed * (s.speedParameterIndex >= 0 ? params_[s.speedParameterIndex].f : 1.0f);
}

// ---- evaluation ----

void Animator::Advance(Playback& p, const AnimatorLayer& layer, float step) {
  if (p.state < 0 || p.frozen) {
    // Equal times mean no distance covered, so no event or exit point counts as passed.
    p.prev = p.time;
    return;
  }
  // A state that has just begun counts its start point as passed this frame.
  p.prev = p.entered ? std::nextafter(p.time, -INFINITY) : p.time;
  p.entered = false;
  // Seconds become a share of the length: a step of 0.1 at speed 2 in a 4 s state adds 0.05.
  p.time += step * StateSpeed(layer.states[p.state]) / StateLength(layer, p.state);
}

// The exit time, if used, and all conditions must hold together. With neither, the transition
// passes at once; an unresolved destination or parameter blocks it.
bool Animator::Passes(const AnimatorTransition& t, const Playback& from) const {
  if (t.destinationIndex < 0) return false;
  if (t.hasExitTime && (from.state < 0 || from.frozen || !CrossedExitTime(t.exitTime, from.prev, from.time)))
    return false;
  for (const AnimatorCondition& c : t.conditions) {
    if (c.parameterIndex < 0) return false;
    const Param& v = params_[c.parameterIndex];
    float number = 0;
    switch (running_->parameters[c.parameterIndex].type) {
      case AnimatorParameterType::Float: number = v.f; break;
      case AnimatorParameterType::Int: number = float(v.i); break;
      // Bools and triggers become 1 or 0, so all modes can compare one number.
      default: number = v.b ? 1.0f : 0.0f; break;
    }
    bool ok = false;
    switch (c.mode) {
      case AnimatorConditionMode::If: ok = number != 0; break;
      case AnimatorConditionMode::IfNot: ok = number == 0; break;
      case AnimatorConditionMode::Greater: ok = number > c.threshold; break;
      case AnimatorConditionMode::Less: ok = number < c.threshold; break;
      case AnimatorConditionMode::Equals: ok = number == c.threshold; break;
      case AnimatorConditionMode::NotEqual: ok = number != c.threshold; break;
    }
    if (!ok) return false;
  }
  return true;
}

// Call only after Passes has accepted the transition, because the indices are used here without a
// check.
void Animator::Take(int layer, const AnimatorTransition& t) {
  // The firing transition consumes the triggers it tested; no other transition sees them.
  for (const AnimatorCondition& c : t.conditions)
    if (running_->parameters[c.parameterIndex].type == AnimatorParameterType::Trigger)
      params_[c.parameterIndex].b = false;
  StartFade(layer, t.destinationIndex, t.duration, t.offset);
}

void Animator::UpdateLayer(int layer, float step) {
  LayerRun& run = layers_[layer];
  const AnimatorLayer& al = running_->layers[layer];
  // Time moves before transitions are tested, so exit times are judged on this frame's span.
  Advance(run.current, al, step);
  if (!run.current.frozen && run.current.state >= 0) CollectEvents(al.states[run.current.state].motion, run.current);
  if (run.fading) {
    Advance(run.next, al, step);
    if (run.next.state >= 0) CollectEvents(al.states[run.next.state].motion, run.next);
    // The absolute step lets a fade finish while the animator plays backwards.
    run.fadeElapsed += std::abs(step);
    // The small tolerance keeps rounding in the summed steps from dragging the fade out by another
    // frame.
    if (run.fadeElapsed >= run.fadeDuration - 1e-6f) {
      run.current = run.next;
      run.next = {};
      run.fading = false;
    }
  }
  // Cross-fades run to their end; the next transition is looked for after.
  if (run.fading) return;
  // Any-state transitions come before the state's own, in list order, and the first that passes
  // ends the search. A layer starts at most one transition per update.
  for (const AnimatorTransition& t : al.anyStateTransitions) {
    // Otherwise a condition that stays true would restart the same state again and again.
    if (!t.canTransitionToSelf && t.destinationIndex == run.current.state) continue;
    if (Passes(t, run.current)) return Take(layer, t);
  }
  if (run.current.state < 0 || run.current.frozen) return;
  for (const AnimatorTransition& t : al.states[run.current.state].transitions)
    if (Passes(t, run.current)) return Take(layer, t);
}

void Animator::CollectEvents(const AnimatorMotion& motion, const Playback& p) {
  if (p.time == p.prev) return;
  const AnimationClip* clip = HeaviestClip(motion);
  if (!clip || clip->events.empty()) return;
  const bool forward = p.time > p.prev;
  const float lo = std::min(p.prev, p.time), hi = std::max(p.prev, p.time);
  for (const AnimationEvent& e : clip->events) {
    // Event times are in seconds and playback is normalized: 0.5 s in a 2 s clip is 0.25.
    const float at = e.time / clip->length;
    // Forward play passes points in (lo, hi]; reverse play in [lo, hi).
    auto passed = [&](float x) { return forward ? (x > lo && x <= hi) : (x >= lo && x < hi); };
    if (!clip->loop) {
      if (passed(at)) events_.push_back({e.function, e.parameter});
      continue;
    }
    int fired = 0;
    // Tries the event in each pass the step touches. For an event at 0.25 and a step from 1.2 to
    // 2.3, k starts at 0 and the event fires at 1.25 and 2.25. The limit of eight bounds the work
    // of a huge step.
    for (float k = std::floor(lo - at); k + at <= hi && fired < 8; k += 1)
      if (passed(k + at)) {
        events_.push_back({e.function, e.parameter});
        ++fired;
      }
  }
}

void Animator::FireEvents() {
  if (events_.empty()) return;
  // The list is taken over first, so handlers that add events don't disturb the loop.
  auto pending = std::move(events_);
  events_.clear();
  TypeRegistry* registry = engine().Find<TypeRegistry>();
  if (!registry) return;
  Ref<SceneObject> self(&object());
  for (auto& e : pending) {
    // A handler may destroy this object, so it is looked up before each message. The loop uses
    // only locals for the same reason.
    SceneObject* o = self.get();
    if (!o) break;
    registry->SendMessage(*o, e.function, e.parameter);
  }
}

void Animator::Bind() {
  bindDirty_ = false;
  bindings_.clear();
  clipTracks_.clear();
  if (!running_) return;
  // Clips that animate the same path share one binding. The keys point into the clips' own
  // strings, which outlive this map.
  std::unordered_map<std::string_view, int> index;
  clipTracks_.resize(running_->clips.size());
  for (size_t ci = 0; ci < running_->clips.size(); ++ci) {
    const AnimationClip* clip = running_->clips[ci].get();
    if (!clip) continue;
    for (const AnimationTrack& track : clip->tracks) {
      auto [it, added] = index.try_emplace(track.path, int(bindings_.size()));
      if (added) {
        Binding b;
        b.path = track.path;
        // An empty path means the animator's own object.
        Transform* t = track.path.empty() ? &transform() : transform().Find(track.path);
        b.bone = t ? &t->object() : nullptr;
        b.resolved = t != nullptr;
        bindings_.push_back(std::move(b));
      }
      // Kept in step with the clip's tracks, so a track that found no bone gets -1 instead of
      // being left out.
      clipTracks_[ci].push_back(bindings_[it->second].resolved ? it->second : -1);
    }
  }
  const size_t n = bindings_.size(), layers = running_->layers.size();
  layerAllows_.assign(layers, std::vector<uint8_t>(n, 1));
  for (size_t l = 0; l < layers; ++l) {
    const auto& mask = running_->layers[l].mask;
    // An empty mask allows all bones.
    if (mask.empty()) continue;
    for (size_t b = 0; b < n; ++b) {
      const std::string& path = bindings_[b].path;
      layerAllows_[l][b] = std::any_of(mask.begin(), mask.end(), [&](const std::string& m) {
        // A mask entry covers its bone and everything below: "Spine" allows "Spine/Arm" but not
        // "SpineTwist", since a slash must follow.
        return path == m || (path.size() > m.size() && path.starts_with(m) && path[m.size()] == '/');
      });
    }
  }
  frozen_.assign(layers, std::vector<Pose>(n));
  written_.assign(layers, std::vector<uint8_t>(n, 0));
  acc_.assign(n, Acc{});
  out_.assign(n, Pose{});
}

std::vector<std::string> Animator::UnboundPaths() {
  std::vector<std::string> out;
  if (!Sync()) return out;
  // Binds now if needed, so the answer is right even before the first Evaluate.
  if (bindDirty_) Bind();
  for (const Binding& b : bindings_)
    if (!b.resolved) out.push_back(b.path);
  return out;
}

void Animator::SampleClip(int layer, int ci, float normalizedTime, float weight) {
  const AnimationClip* clip = running_->clips[ci].get();
  if (!clip) return;
  const float t = clip->TimeAt(normalizedTime);
  const std::vector<int>& map = clipTracks_[ci];
  const std::vector<uint8_t>& allow = layerAllows_[layer];
  for (size_t k = 0; k < clip->tracks.size(); ++k) {
    int b = map[k];
    if (b < 0 || !allow[b]) continue;
    const AnimationTrack& track = clip->tracks[k];
    Acc& a = acc_[b];
    if (track.hasPosition()) {
      a.pos += weight * track.position.Evaluate(t);
      // Each channel sums its own weight, because a clip may move only some channels of a bone.
      a.wp += weight;
    }
    if (track.hasRotation()) {
      Quat q = track.rotation.Evaluate(t);
      Vec4 v(q.x, q.y, q.z, q.w);
      // A quaternion and its negative are the same rotation. Flipping to the side of the sum keeps
      // two close rotations from cancelling out.
      if (glm::dot(a.rot, v) < 0) v = -v;
      a.rot += weight * v;
      a.wr += weight;
    }
    if (track.hasScale()) {
      a.scale += weight * track.scale.Evaluate(t);
      a.ws += weight;
    }
  }
}

void Animator::SampleMotion(int layer, const AnimatorMotion& m, float normalizedTime, float weight) {
  if (weight <= 0) return;
  if (!m.isBlendTree()) {
    if (m.clip >= 0) SampleClip(layer, m.clip, normalizedTime, weight);
    return;
  }
  // The children split the weight passed in: a motion at 0.5 with a child at 0.25 samples that
  // clip at 0.125.
  float w[kMaxBlendChildren];
  BlendWeights(m, w);
  for (size_t k = 0; k < m.children.size() && k < kMaxBlendChildren; ++k)
    if (w[k] > 0 && m.children[k].clip >= 0) SampleClip(layer, m.children[k].clip, normalizedTime, weight * w[k]);
}

void Animator::ComputeAndWritePose() {
  const size_t n = bindings_.size();
  for (Pose& p : out_) p.mask = 0;
  for (size_t l = 0; l < layers_.size(); ++l) {
    LayerRun& run = layers_[l];
    const AnimatorLayer& al = running_->layers[l];
    std::vector<uint8_t>& written = written_[l];
    std::fill(written.begin(), written.end(), 0);
    // A layer without weight poses nothing, but UpdateLayer still runs its playback and events.
    if (run.weight <= 0) continue;
    std::fill(acc_.begin(), acc_.end(), Acc{});
    // The destination gets this share and the source the rest, so a fade 0.1 s into 0.4 s weighs
    // them 0.25 and 0.75.
    const float fade = run.fading ? std::min(1.0f, run.fadeElapsed / run.fadeDuration) : 0.0f;
    if (run.current.frozen) {
      const std::vector<Pose>& frozen = frozen_[l];
      const float w = 1 - fade;
      for (size_t b = 0; b < n && w > 0; ++b) {
        const Pose& p = frozen[b];
        Acc& a = acc_[b];
        if (p.mask & kPos) a.pos += w * p.pos, a.wp += w;
        if (p.mask & kRot) a.rot += w * Vec4(p.rot.x, p.rot.y, p.rot.z, p.rot.w), a.wr += w;
        if (p.mask & kScale) a.scale += w * p.scale, a.ws += w;
      }
    } else if (run.current.state >= 0) {
      SampleMotion(int(l), al.states[run.current.state].motion, run.current.time, 1 - fade);
    }
    if (run.fading && run.next.state >= 0) SampleMotion(int(l), al.states[run.next.state].motion, run.next.time, fade);

    for (size_t b = 0; b < n; ++b) {
      const Acc& a = acc_[b];
      if (a.wp <= 0 && a.wr <= 0 && a.ws <= 0) continue;
      SceneObject* bone = bindings_[b].bone.get();
      if (!bone) {
        bindDirty_ = true;  // a bound bone was destroyed: look the paths up again next frame
        continue;
      }
      const Transform& t = bone->transform();
      Pose& o = out_[b];
      // Partly weighted channels (a fade into a state that leaves the bone alone, a light
      // layer) blend with what lies below: lower layers, or the bone's own pose.
      if (a.wp > 0) {
        Vec3 v = a.pos / a.wp;
        // Say a fade at 0.25 leaves position 8 for a state without this bone: the sum is 6, v is 6
        // / 0.75 = 8 and k is 0.75, so over a base of 0 the bone lands at 6.
        float k = std::min(a.wp, 1.0f) * run.weight;
        Vec3 base = (o.mask & kPos) ? o.pos : t.localPosition();
        o.pos = k >= 1 ? v : base + (v - base) * k;
        o.mask |= kPos;
        // Remembered per layer so that Freeze knows which channels to capture.
        written[b] |= kPos;
      }
      if (a.wr > 0) {
        float len = glm::length(a.rot);
        // The weighted sum is not of unit length and must be normalized. If opposite rotations
        // cancel to nearly nothing, identity replaces a division by almost zero.
        Quat q = len > 1e-8f ? Quat(a.rot.w / len, a.rot.x / len, a.rot.y / len, a.rot.z / len) : Quat(1, 0, 0, 0);
        float k = std::min(a.wr, 1.0f) * run.weight;
        if (k < 1) q = glm::slerp((o.mask & kRot) ? o.rot : t.localRotation(), q, k);
        o.rot = q;
        o.mask |= kRot;
        written[b] |= kRot;
      }
      if (a.ws > 0) {
        Vec3 v = a.scale / a.ws;
        float k = std::min(a.ws, 1.0f) * run.weight;
        Vec3 base = (o.mask & kScale) ? o.scale : t.localScale();
        o.scale = k >= 1 ? v : base + (v - base) * k;
        o.mask |= kScale;
        written[b] |= kScale;
      }
    }
  }
  // Bones are written once, after all layers are blended, so the base poses read above are not
  // half-finished results.
  for (size_t b = 0; b < n; ++b) {
    const Pose& o = out_[b];
    if (!o.mask) continue;
    SceneObject* bone = bindings_[b].bone.get();
    if (!bone) continue;
    Transform& t = bone->transform();
    if (o.mask & kPos) t.SetLocalPosition(o.pos);
    if (o.mask & kRot) t.SetLocalRotation(o.rot);
    if (o.mask & kScale) t.SetLocalScale(o.scale);
  }
}

void Animator::Evaluate(float deltaTime) {
  if (!Sync()) return;
  if (bindDirty_) Bind();
  const float step = deltaTime * speed;
  for (size_t l = 0; l < layers_.size(); ++l) UpdateLayer(int(l), step);
  ComputeAndWritePose();
  // Sent after the pose is written, so handlers see the bones where this frame put them.
  FireEvents();
}

// ---- bones ----

Transform* Animator::GetBoneTransform(const std::string& boneName) {
  if (auto it = boneCache_.find(boneName); it != boneCache_.end()) {
    SceneObject* o = it->second.get();
    // A cached bone is used only if it still lives, keeps its name and is still below this
    // animator; otherwise the tree is searched again.
    if (o && o->name() == boneName && o->transform().IsChildOf(transform())) return &o->transform();
  }
  SceneObject* found = FindByName(object(), boneName);
  if (!found) {
    boneCache_.erase(boneName);
    return nullptr;
  }
  boneCache_[boneName] = found;
  return &found->transform();
}

// Call this after renaming or moving bones. The pose code notices only destroyed ones by itself.
void Animator::Rebind() {
  bindDirty_ = true;
  boneCache_.clear();
}

void Animator::OnEnable() {
  // Without an AnimationSystem in the engine the animator isn't registered, and Evaluate has to be
  // called directly.
  if (auto* system = engine().Find<AnimationSystem>()) system->Add(*this);
}

}  // namespace engine
