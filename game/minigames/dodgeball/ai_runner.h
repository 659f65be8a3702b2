#pragma once
// The steering of an AI prisoner's runner: straight ahead, now and then a sidestep at random,
// back from the course's edges and away from any runner it brushes against.

#include "engine/core/ref.h"
#include "engine/physics/handlers.h"
#include "game/base/base_behaviour.h"

namespace engine {
class TypeRegistry;
}

namespace lockup {

class Runner;

class AIRunner : public BaseBehaviour, public engine::TriggerHandler {
  LOCKUP_COMPONENT(AIRunner)

 public:
  static constexpr float kMinSide = 0.3f, kMaxSide = 0.7f;

  engine::Ref<Runner> runner;
  double decisionTime = 0;
  float decisionInterval = 1;
  bool isRunning = false;
  bool isForward = true;

  void Run();
  void TurnRight();
  void TurnLeft();
  // One steering choice for a draw k in 0..9: out of a sidestep, or into one (k 0 left, 1 right).
  void Decision(int k);
  void OnAIDead();
  void OnAIWin();

  void OnTriggerEnter(engine::Collider& other) override;

  static void Register(engine::TypeRegistry& registry);

 protected:
  void OnAwake() override;
  void Update() override;

 private:
  double Now() const;
  float Side();
};

}  // namespace lockup
