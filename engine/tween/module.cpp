#include "engine/tween/module.h"

#include "engine/core/engine.h"
#include "engine/tween/tween_manager.h"

namespace engine {

void InstallTween(Engine& engine, const EngineSetup&) {
  auto& tweens = engine.Add<TweenManager>(engine);
  Clock& clock = engine.clock();
  Subscription frame = engine.scheduler().On(Phase::Tweens, [&tweens, &clock] {
    tweens.Update(UpdateType::Normal, clock.deltaTime(), clock.unscaledDeltaTime());
  });
  // Inside fixed steps the clock's delta is the fixed step, and time scale is already in the
  // number of steps; tweens that ignore the time scale still move only with the steps.
  Subscription fixed = engine.scheduler().On(Phase::FixedTweens, [&tweens, &clock] {
    tweens.Update(UpdateType::Fixed, clock.fixedDeltaTime(), clock.fixedDeltaTime());
  });
  tweens.HoldSubscriptions(frame, fixed);
}

}  // namespace engine
