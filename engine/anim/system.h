#pragma once
// Runs every live Animator once per frame in Phase::Animation, after the updates and tweens
// that set its parameters and before the late updates that read the pose.

#include <vector>

#include "engine/core/engine.h"

namespace engine {

class Animator;

class AnimationSystem : public Subsystem {
 public:
  explicit AnimationSystem(Engine& engine);
  // Animators add themselves when enabled; they drop out once no longer live.
  void Add(Animator& animator);
  // Evaluates every live animator with the frame's delta time (real time for unscaled ones).
  void Run();
  size_t size() const { return animators_.size(); }
  void Shutdown() override { subscription_.Dispose(); }

 private:
  Engine& engine_;
  std::vector<Ref<Animator>> animators_;
  Subscription subscription_;
};

}  // namespace engine
