#pragma once
// Game time (scaled), real time, frame time and the fixed physics step.

#include <cstdint>

namespace engine {

class Clock {
 public:
  static constexpr double kFixedStep = 0.02;
  // A long stall never asks for more than this much game time in one frame.
  static constexpr double kMaxFrameDelta = 1.0 / 3.0;

  // Game time since start, standing still while the time scale is 0.
  double time() const { return inFixedStep_ ? fixedTime_ : time_; }
  // Game time of this frame; inside fixed steps, the fixed step.
  float deltaTime() const { return inFixedStep_ ? float(kFixedStep) : float(delta_); }
  float fixedDeltaTime() const { return float(kFixedStep); }
  double fixedTime() const { return fixedTime_; }
  // Wall time since start (simulated time in headless runs) and this frame's share of it.
  double realTime() const { return realTime_; }
  float unscaledDeltaTime() const { return float(realDelta_); }
  uint64_t frameCount() const { return frameCount_; }
  uint64_t fixedStepCount() const { return fixedSteps_; }
  bool inFixedStep() const { return inFixedStep_; }

  float timeScale() const { return timeScale_; }
  void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  // While paused (the app is behind something of its host's) game time stands still whatever the
  // time scale; real time runs on.
  bool paused() const { return paused_; }
  void SetPaused(bool paused) { paused_ = paused; }

  // Frame loop use.
  void BeginFrame(double realDelta);
  // True while another fixed step is due this frame; advances fixed time when it is.
  bool NextFixedStep();
  void EndFixedSteps() { inFixedStep_ = false; }

 private:
  double time_ = 0, delta_ = 0;
  double realTime_ = 0, realDelta_ = 0;
  double fixedTime_ = 0, accumulator_ = 0;
  uint64_t frameCount_ = 0, fixedSteps_ = 0;
  float timeScale_ = 1;
  bool paused_ = false;
  bool inFixedStep_ = false;
};

}  // namespace engine
