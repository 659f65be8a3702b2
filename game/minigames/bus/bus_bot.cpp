/*
 * Plays by queued presses and releases, deciding afresh each frame from the manager's state. A
 * press begins once the bus stands ready and ends at kLiftAt passengers, when loading stops, or,
 * on the bus chosen for overfilling, with the burst.
 */
#include "game/minigames/bus/bus_bot.h"

#include "engine/ui/testing.h"
#include "game/minigames/bus/ji_che_ctrl.h"
#include "game/minigames/bus/ji_che_manager.h"
#include "game/minigames/bus/qiu_che.h"
#include "game/screens/ui_manager.h"

namespace lockup {

void BusBot::Release(engine::Engine& engine) {
  // Does nothing without a finger down, so Update can call it on every idle frame.
  if (!holding_) return;
  holding_ = false;
  engine::testing::QueueRelease(engine, at_);
}

void BusBot::Update(engine::Engine& engine) {
  JiCheManager* m = JiCheManager::Instance();
  if (m != manager_.get()) {
    // A second chance made the level afresh; the finger was lifted with the last one.
    manager_ = m;
    holding_ = false;
  }
  UIManager* ui = UIManager::Instance();
  if (!m || !ui || !ui->uiJiChe) return;
  QiuChe* bus = m->CurrentBus();
  // A burst clears canMove while the finger is still held. Forgetting the bus index makes the
  // replay after the second chance lift in time.
  if (holding_ && !m->canMove && m->qiuCheIndex == burstBus_) {
    ++bursts_;
    burstBus_ = -1;  // once
  }
  const bool loading = bus && m->canMove && m->canPress && bus->IsStop && !m->GameOver() && m->YardCount() > 0;
  if (!loading) return Release(engine);
  const bool overfill = m->qiuCheIndex == burstBus_;
  if (!holding_) {
    JiCheCtrl* touch = ui->uiJiChe->object().GetComponentInChildren<JiCheCtrl>();
    auto at = touch ? engine::testing::TapPointOf(engine, touch->transform().Path()) : std::nullopt;
    // No touch point on screen yet; the next frame tries again.
    if (!at) return;
    at_ = *at;
    holding_ = true;
    engine::testing::QueuePress(engine, at_);
  } else if (!overfill && bus->Count() >= kLiftAt) {
    lifts_ += (lifts_.empty() ? "" : ", ") + std::to_string(bus->Count());
    Release(engine);
  }
}

std::string BusBot::Summary() const {
  std::string out = lifts_.empty() ? "no lift" : "lifted at " + lifts_ + " aboard";
  return bursts_ ? out + ", 1 burst on purpose" : out;
}

}  // namespace lockup
