#include "engine/core/clock.h"

#include <algorithm>

namespace engine {

void Clock::BeginFrame(double realDelta) {
  realDelta = std::max(0.0, realDelta);
  realDelta_ = realDelta;
  realTime_ += realDelta;
  delta_ = paused_ ? 0 : std::min(realDelta, kMaxFrameDelta) * timeScale_;
  time_ += delta_;
  accumulator_ += delta_;
  ++frameCount_;
}

bool Clock::NextFixedStep() {
  // A little slack so that 0.02 accumulated from float frame times still counts as one step.
  if (accumulator_ + 1e-9 < kFixedStep) {
    inFixedStep_ = false;
    return false;
  }
  accumulator_ -= kFixedStep;
  fixedTime_ += kFixedStep;
  ++fixedSteps_;
  inFixedStep_ = true;
  return true;
}

}  // namespace engine
