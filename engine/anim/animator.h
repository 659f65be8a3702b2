#pragma once
// The Animator component: runs an AnimatorController on the bones below its object. Every frame
// (Phase::Animation) it advances its layers' states, takes transitions whose conditions hold,
// blends the clips' poses and writes the bones' local position, rotation and scale. Bones that
// the playing clips do not animate keep whatever pose they have.

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/anim/controller.h"
#include "engine/content/asset.h"
#include "engine/core/component.h"

namespace engine {

// A snapshot of a layer's current (or next) state.
struct AnimatorStateInfo {
  std::string name;  // empty: no state
  std::string layerName;
  std::string tag;
  // Play time in state lengths, counting loops: 1.5 is halfway through the second loop.
  float normalizedTime = 0;
  float length = 0;  // seconds of one pass at speed 1
  float speed = 1;   // the state's speed times its multiplier parameter
  bool loop = false;
  bool valid() const { return !name.empty(); }
  // The state's name, or "Layer.State".
  bool IsName(std::string_view n) const;
  bool IsTag(std::string_view t) const { return valid() && t == tag; }
};

class Animator : public Component {
  LOCKUP_COMPONENT(Animator)
 public:
  // Play and CrossFade without a time: a state that is already playing carries on (Play) or is
  // left alone (CrossFade); any other state starts from its beginning.
  static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

  Asset<AnimatorController> controller;
  float speed = 1;            // playback speed of the whole animator; 0 holds the pose
  bool unscaledTime = false;  // runs on real time, so a paused game still animates

  // Parameters. Unknown names and wrong types are logged once per name and ignored.
  void SetFloat(const std::string& name, float value);
  void SetInteger(const std::string& name, int value);
  void SetBool(const std::string& name, bool value);
  // A trigger stays set until a transition that tests it fires (which resets it) or ResetTrigger.
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  float GetFloat(const std::string& name) const;
  int GetInteger(const std::string& name) const;
  bool GetBool(const std::string& name) const;  // also reads a trigger
  bool HasParameter(const std::string& name) const;

  // Jumps to a state ("Idle" or "Base Layer.Idle") at a normalized time, dropping any
  // cross-fade. layer -1: the first layer that has the state. The pose follows at the next evaluation.
  void Play(const std::string& state);
  void Play(const std::string& state, int layer, float normalizedTime = kKeepTime);
  // Cross-fades to a state over `duration` seconds, like a transition. Fading into the state
  // that is playing (with a time given), or interrupting a cross-fade, fades from the pose as it is.
  void CrossFade(const std::string& state, float duration, int layer = -1, float normalizedTime = kKeepTime);

  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) const;
  // The state being faded into; invalid when not in a transition.
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer = 0) const;
  bool IsInTransition(int layer = 0) const;
  bool HasState(int layer, const std::string& state) const;
  int layerCount() const;
  int GetLayerIndex(const std::string& layerName) const;
  float GetLayerWeight(int layer) const;
  void SetLayerWeight(int layer, float weight);

  // The controller in use. Setting one (or assigning the `controller` field) restarts every layer
  // at its default state with the new controller's parameter defaults.
  const std::shared_ptr<AnimatorController>& runtimeAnimatorController() const { return controller.ptr; }
  void SetRuntimeAnimatorController(std::shared_ptr<AnimatorController> c);
  // Loads a controller by resource path; false (logged) when missing.
  bool SetController(const std::string& resourcePath);

  // A bone anywhere below the animator's object by name (inactive ones too); null when there is
  // none. Lookups are cached.
  Transform* GetBoneTransform(const std::string& boneName);
  // Resolves the bone paths of the clips again (after bones were added, renamed or moved).
  void Rebind();

  // Advances by deltaTime (times speed), takes transitions, writes the pose and sends the clips'
  // events. The animation system calls it every frame with the frame's delta time.
  void Evaluate(float deltaTime);

  // Bone paths of the controller's clips that match no object below the animator.
  std::vector<std::string> UnboundPaths();

 protected:
  void OnEnable() override;

 private:
  friend class AnimationSystem;
  struct Playback {
    int state = -1;
    float time = 0;  // normalized, counting loops
    float prev = 0;  // time before the last advance
    bool entered = true;
    bool frozen = false;  // the fade source is the pose captured when it was interrupted
  };
  struct LayerRun {
    Playback current, next;
    bool fading = false;
    float fadeElapsed = 0, fadeDuration = 0;
    float weight = 1;
  };
  struct Param {
    float f = 0;
    int i = 0;
    bool b = false;
  };
  struct Binding {
    std::string path;
    Ref<SceneObject> bone;
    bool resolved = false;
  };
  enum : uint8_t { kPos = 1, kRot = 2, kScale = 4 };
  struct Acc {
    Vec3 pos{0};
    Vec4 rot{0};
    Vec3 scale{0};
    float wp = 0, wr = 0, ws = 0;
  };
  struct Pose {
    Vec3 pos{0};
    Quat rot{1, 0, 0, 0};
    Vec3 scale{1};
    uint8_t mask = 0;
  };

  // Brings the runtime in line with the controller field; false without a controller.
  bool Sync();
  bool Sync() const { return const_cast<Animator*>(this)->Sync(); }
  void Restart();
  void Bind();
  int ParamIndex(const std::string& name, AnimatorParameterType type, const char* what) const;
  void Warn(const std::string& key, const std::string& message) const;
  bool FindState(const std::string& name, int& layer, int& state) const;

  float StateLength(const AnimatorLayer& layer, int state) const;
  float StateSpeed(const AnimatorState& state) const;
  // Blend weights of a motion's children (at most two are non-zero).
  void BlendWeights(const AnimatorMotion& motion, float* weights) const;
  const AnimationClip* HeaviestClip(const AnimatorMotion& motion) const;
  void Advance(Playback& p, const AnimatorLayer& layer, float step);
  void UpdateLayer(int layer, float step);
  bool Passes(const AnimatorTransition& t, const Playback& from) const;
  void Take(int layer, const AnimatorTransition& t);
  void StartFade(int layer, int state, float duration, float startTime);
  void Freeze(int layer);
  AnimatorStateInfo Info(int layer, const Playback& p) const;

  void SampleMotion(int layer, const AnimatorMotion& motion, float normalizedTime, float weight);
  void SampleClip(int layer, int clip, float normalizedTime, float weight);
  void ComputeAndWritePose();
  void CollectEvents(const AnimatorMotion& motion, const Playback& p);
  void FireEvents();

  std::shared_ptr<AnimatorController> running_;  // what the runtime below was built for
  std::vector<Param> params_;
  std::vector<LayerRun> layers_;
  mutable std::vector<std::string> warned_;

  bool bindDirty_ = true;
  std::vector<Binding> bindings_;
  std::vector<std::vector<int>> clipTracks_;  // [clip][track] → binding, -1 unbound
  std::vector<std::vector<uint8_t>> layerAllows_;  // [layer][binding]: inside the layer's mask
  std::vector<std::vector<Pose>> frozen_;          // [layer][binding]
  std::vector<std::vector<uint8_t>> written_;      // [layer][binding]: channels the layer wrote last
  std::vector<Acc> acc_;
  std::vector<Pose> out_;
  std::unordered_map<std::string, Ref<SceneObject>> boneCache_;

  bool listed_ = false;  // in the animation system's list

  struct PendingEvent {
    std::string function;
    AnimationEventArg parameter;
  };
  std::vector<PendingEvent> events_;
};

}  // namespace engine
