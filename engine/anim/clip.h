#pragma once
// Animation clips: key-framed local position, rotation and scale per bone path, a length, a loop
// flag and timed events. Loaded from .anim.json files (format in engine/anim/README.md).

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/core/curve.h"
#include "engine/core/math.h"

namespace engine {

// How a key leaves (and enters) its neighbours.
enum class KeyInterpolation : uint8_t {
  Smooth,  // tangents through the neighbours (Catmull-Rom), C1 through the key
  Linear,  // straight to the next key (rotations: slerp)
  Flat,    // zero tangents: eases in and out of the key
  Step,    // holds the key's value until the next key
};

// Three float curves on one key list (position or scale), evaluated with the core Hermite curve.
struct VectorCurve {
  std::array<Curve, 3> axes;
  bool empty() const { return axes[0].empty(); }
  Vec3 Evaluate(float t) const { return {axes[0].Evaluate(t), axes[1].Evaluate(t), axes[2].Evaluate(t)}; }
};

// Rotation keys as quaternions. Linear segments slerp; smooth and flat ones run a Hermite spline
// on the (sign-aligned) quaternion components and normalise; step segments hold.
class RotationCurve {
 public:
  struct Key {
    float time = 0;
    Quat value{1, 0, 0, 0};
    Vec4 inTangent{0}, outTangent{0};  // per second, on (x, y, z, w)
    KeyInterpolation mode = KeyInterpolation::Smooth;
  };
  RotationCurve() = default;
  // Keys sorted by time; tangents are worked out from the modes. `loopLength` > 0 wraps the
  // neighbours of the end keys of a looping clip whose keys span it.
  RotationCurve(std::vector<Key> keys, float loopLength);
  bool empty() const { return keys_.empty(); }
  Quat Evaluate(float t) const;
  const std::vector<Key>& keys() const { return keys_; }

 private:
  std::vector<Key> keys_;
};

// The same variant as the registry's MethodArg, without its header.
using AnimationEventArg = std::variant<std::monostate, bool, int, float, std::string>;

struct AnimationEvent {
  float time = 0;
  std::string function;  // method name, delivered with TypeRegistry::SendMessage
  AnimationEventArg parameter;
};

// The channels of one bone. `path` is the path of names below the animator's object.
struct AnimationTrack {
  std::string path;
  VectorCurve position;
  RotationCurve rotation;
  VectorCurve scale;
  bool hasPosition() const { return !position.empty(); }
  bool hasRotation() const { return !rotation.empty(); }
  bool hasScale() const { return !scale.empty(); }
};

struct AnimationClip {
  static constexpr std::string_view kAssetName = "AnimationClip";
  std::string name;  // file name without extensions
  float length = 1;  // seconds, > 0
  bool loop = false;
  std::vector<AnimationTrack> tracks;  // one per bone path, sorted by path
  std::vector<AnimationEvent> events;  // sorted by time

  // Clip time (seconds) for a normalized play time: wrapped for looping clips, clamped otherwise.
  float TimeAt(float normalizedTime) const;
  const AnimationTrack* FindTrack(std::string_view path) const;
};

// Parses a clip from its JSON text; null with a reason ("bones.Bip001.rotation[2]: …").
std::shared_ptr<AnimationClip> ParseAnimationClip(std::string_view text, std::string& error);

}  // namespace engine
