#pragma once
// The pooled state behind a tween handle (module-internal).

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/curve.h"
#include "engine/core/ref.h"
#include "engine/tween/tween.h"

namespace engine {

// What a tween writes to.
enum class TweenPlugin : uint8_t {
  None,  // nothing (delayed calls)
  Value,
  LocalPosition,
  Position,
  LocalScale,
  LocalRotation,
  Rotation,
  ShakeLocalScale,
  ShakeLocalPosition,
  ShakeLocalRotation,  // Euler degrees about the local rotation at the start
  Sequence
};

struct SequenceItem {
  double start = 0;
  double span = 0;            // delay + all loops of the child; 0 for callbacks
  TweenCore* child = nullptr;  // null: a callback
  TweenCallback callback;
};

struct TweenCore {
  uint64_t serial = 0;  // 0 while the slot is free
  uint32_t slot = 0;
  TweenPlugin plugin = TweenPlugin::None;

  // Life and play state.
  bool killed = false;
  bool started = false;  // start values taken, OnStart ran
  bool complete = false;
  bool playing = true;
  bool autoKill = true;
  bool relative = false;
  bool captured = false;  // start and end already fixed (From)
  bool ignoreTimeScale = false;
  bool sorted = false;
  uint8_t axisMask = 7;  // axes written by position and scale tweens
  UpdateType updateType = UpdateType::Normal;
  LoopType loopType = LoopType::Restart;
  RotateMode rotateMode = RotateMode::Fast;
  LinkBehaviour link = LinkBehaviour::KillOnDestroy;

  // Timing: `loop` loops are done and `local` seconds into the current one.
  float duration = 0;
  float delay = 0;
  float delayElapsed = 0;
  float timeScale = 1;
  int loops = 1;  // -1: endless
  int loop = 0;
  float local = 0;

  Ease ease = Ease::OutQuad;
  EaseOptions easeOptions;
  std::shared_ptr<const Curve> curve;

  // Values: start and end for vectors, colours and numbers (as floats), rotations as quaternions
  // or Euler angles; `param` is the end or offset the tween was made with.
  Vec4 start{0}, end{0}, param{0};
  Quat q0{1, 0, 0, 0}, q1{1, 0, 0, 0};
  AnyValueAccess access;
  std::vector<Vec3> shake;  // offsets the shake passes through, first and last zero

  // Target: the key of group operations, the transform written, and the life that guards it.
  const void* target = nullptr;
  Transform* transform = nullptr;
  std::shared_ptr<const Liveness> guard;
  // The bound object.
  SceneObject* linkObject = nullptr;
  std::shared_ptr<const Liveness> linkLife;

  std::string id;
  TweenCallback onStart, onUpdate, onStepComplete, onComplete, onKill;

  // Sequences.
  TweenCore* parent = nullptr;
  std::vector<SequenceItem> items;
  double lastStart = 0;
  double timeline = -1;  // the timeline time last rendered; -1 before a forward loop

  double position() const { return double(loop) * duration + local; }
  double fullDuration() const { return loops < 0 ? INFINITY : double(loops) * duration; }
  bool locked() const { return started || parent != nullptr; }
};

}  // namespace engine
