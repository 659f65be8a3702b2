/*
 * Steers an AI runner sideways along its course while Runner does the moving. Runner's callbacks
 * start it and report its win or death to ZaRenManager. Update then turns it back at the edges or,
 * once decisionTime has passed, lets Decision start or end a sidestep. Each turn moves
 * decisionTime on, so a sidestep lasts about one interval.
 */
#include "game/minigames/dodgeball/ai_runner.h"

#include "engine/content/registry.h"
#include "engine/physics/collider.h"
#include "game/minigames/dodgeball/runner.h"
#include "game/minigames/dodgeball/za_ren_manager.h"

namespace lockup {

void AIRunner::OnAwake() {
  runner = GO->GetComponent<Runner>();
  if (!runner) return;
  runner->onRun = [this] { Run(); };
  runner->onWin = [this] { OnAIWin(); };
  runner->onDead = [this] { OnAIDead(); };
}

double AIRunner::Now() const { return engine().clock().time(); }
float AIRunner::Side() { return engine().random().Range(kMinSide, kMaxSide); }

void AIRunner::Run() {
  isRunning = true;
  isForward = true;
  if (runner) runner->StartMove();
  // Twice the interval, so by default the runner goes straight for 2 s before its first choice.
  decisionTime = Now() + 2 * decisionInterval;
}

void AIRunner::Update() {
  if (!isRunning || !runner) return;
  const float side = runner->BasePos().x;
  // Outside the limit this turns the runner again each frame and keeps pushing decisionTime on, so
  // no random choice is made until it is back inside.
  if (side < -Runner::kSideLimit)
    TurnRight();
  else if (side > Runner::kSideLimit)
    TurnLeft();
  if (Now() > decisionTime) Decision(engine().random().Range(0, 10));
}

void AIRunner::TurnRight() {
  if (runner) runner->SetSSpeed(Side());
  isForward = false;
  decisionTime = Now() + decisionInterval;
}

void AIRunner::TurnLeft() {
  if (runner) runner->SetSSpeed(-Side());
  isForward = false;
  decisionTime = Now() + decisionInterval;
}

void AIRunner::Decision(int k) {
  // A sidestep ends at the next decision whatever k is. Only a runner going straight uses the
  // draw: 0 or 1 starts a sidestep, 2 to 9 change nothing.
  if (!isForward) {
    if (runner) runner->SetSSpeed(0);
    isForward = true;
  } else if (k == 1) {
    if (runner) runner->SetSSpeed(Side());
    isForward = false;
  } else if (k == 0) {
    if (runner) runner->SetSSpeed(-Side());
    isForward = false;
  }
  decisionTime = Now() + decisionInterval;
}

void AIRunner::OnTriggerEnter(engine::Collider& other) {
  if (!isRunning || !runner || !other.object().CompareTag("Runner")) return;
  const float mine = runner->BasePos().x;
  // Stays equal to mine when the other position cannot be worked out, which leads to a right turn
  // below. Otherwise both are x values across the course: mine -1 and theirs 0.5 gives a left
  // turn, away from the other.
  float theirs = mine;
  if (const Runner* r = other.object().GetComponentInParent<Runner>())
    theirs = r->BasePos().x;
  else if (runner->Base)
    theirs = runner->Base->transform().InverseTransformPoint(other.transform().position()).x;
  if (mine < theirs)
    TurnLeft();
  else
    TurnRight();
}

void AIRunner::OnAIDead() {
  if (ZaRenManager* m = ZaRenManager::Instance()) m->CheckAIDead();
}

void AIRunner::OnAIWin() {
  if (ZaRenManager* m = ZaRenManager::Instance()) m->AIWin();
}

void AIRunner::Register(engine::TypeRegistry& registry) {
  registry.Register<AIRunner>()
      .Field("runner", &AIRunner::runner)
      .Field("decisionTime", &AIRunner::decisionTime)
      .Field("decisionInterval", &AIRunner::decisionInterval)
      .Field("isRunning", &AIRunner::isRunning)
      .Field("isForward", &AIRunner::isForward);
}

}  // namespace lockup
