#include "game/minigames/bus/bus_bot.h"

#include <charconv>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_queue.h"
#include "engine/ui/text.h"
#include "game/minigames/bus/ji_che_ctrl.h"
#include "game/minigames/bus/ji_che_manager.h"
#include "game/minigames/bus/qiu_che.h"
#include "game/minigames/bus/ui_ji_che.h"
#include "game/screens/ui_main.h"
#include "game/screens/ui_manager.h"

namespace lockup {

int BusBot::ReadCount(const std::string& text) {
  int n = -1;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  return ec == std::errc() && end != text.data() ? n : -1;
}

QiuChe* BusBot::StandingBus() {
  JiCheManager* m = JiCheManager::Instance();
  if (!m) return nullptr;
  // Of the buses, the one drawn whose door is drawn open and that stood still since the last look.
  QiuChe* standing = nullptr;
  for (const auto& bus : m->qiuChes) {
    if (!bus || !bus->object().activeInHierarchy() || !bus->door || !bus->door->activeInHierarchy()) continue;
    const engine::Vec3 at = bus->transform().position();
    const engine::Camera* cam = m->cam ? m->cam.get() : engine::Camera::main();
    const engine::Vec3 seen = cam ? cam->WorldToViewportPoint(at) : engine::Vec3(-1);
    if (seen.x < 0 || seen.x > 1 || seen.y < 0 || seen.y > 1 || seen.z <= 0) continue;  // out of view
    const bool still = bus.get() == lastBus_ && glm::length(at - lastBusAt_) < 1e-3f;
    const bool open = std::abs(bus->door->transform().localPosition().x - QiuChe::kDoorOpenX) < 0.05f;
    if (bus->back && !bus->back->activeInHierarchy()) continue;  // burst
    lastBus_ = bus.get();
    lastBusAt_ = at;
    if (still && open) standing = bus.get();
    break;
  }
  return standing;
}

int BusBot::BusesGone() {
  UIManager* ui = UIManager::Instance();
  if (!ui || !ui->uiPoint || !ui->uiPoint->isOpen()) return 0;
  int lit = 0;
  for (engine::Image* dot : ui->uiPoint->object().GetComponentsInChildren<engine::Image>())
    if (dot->sprite.name() == "common_checkpoint_s1") ++lit;
  return lit;
}

void BusBot::Press(engine::Engine& engine) {
  UIManager* ui = UIManager::Instance();
  JiCheCtrl* touch = ui && ui->uiJiChe ? ui->uiJiChe->object().GetComponentInChildren<JiCheCtrl>() : nullptr;
  auto at = touch ? engine::TapPointOf(engine, touch->transform().Path()) : std::nullopt;
  if (!at) return;
  at_ = *at;
  holding_ = true;
  aboard_.clear();
  reaction_.Later(engine, [&engine, at = at_] { engine::QueuePress(engine, at); });
}

void BusBot::Lift(engine::Engine& engine) {
  lifting_ = true;
  reaction_.Later(engine, [this, &engine] {
    sentOff_ = StandingBus();
    engine::QueueRelease(engine, at_);
    holding_ = lifting_ = false;
    lifts_ += (lifts_.empty() ? "" : ", ") + std::to_string(lastAboard_);
  }, reaction_.TimingError(engine));
}

void BusBot::Update(engine::Engine& engine) {
  reaction_.Update(engine);
  UIManager* ui = UIManager::Instance();
  auto* page = ui ? dynamic_cast<UIJiChe*>(ui->uiJiChe.get()) : nullptr;
  if (!page || !page->isOpen() || !page->onBoard || !page->waiting) return;
  const int aboard = ReadCount(page->onBoard->text);
  const int waiting = ReadCount(page->waiting->text);
  const double now = engine.clock().time();
  if (aboard != lastAboard_ || !holding_) lastMoved_ = now;
  if (aboard >= JiCheManager::kBurstAt && lastAboard_ < JiCheManager::kBurstAt) {
    ++bursts_;
    if (BusesGone() == burstBus_) {
      ++onPurpose_;
      burstBus_ = -1;  // once
    }
  }
  lastAboard_ = aboard;
  QiuChe* bus = StandingBus();
  if (bus && bus == sentOff_) bus = nullptr;  // its door is closing
  if (!bus || waiting <= 0) {
    // Nothing to load: a finger still down comes up.
    if (holding_ && !lifting_) Lift(engine);
    return;
  }
  if (!holding_) {
    if (!reaction_.Waiting()) Press(engine);
    return;
  }
  if (lifting_) return;
  if (burstBus_ >= 0 && BusesGone() == burstBus_) return;  // held on to the burst
  aboard_.push_back({now, aboard});
  while (aboard_.size() > 1 && now - aboard_.front().first > kRateWindow) aboard_.pop_front();
  const double span = now - aboard_.front().first;
  const double rate = span > 0 ? (aboard - aboard_.front().second) / span : 0;
  if (aboard + rate * reaction_.Next(engine) >= kLiftAt || now - lastMoved_ > kStalledAfter) Lift(engine);
}

std::string BusBot::Summary() const {
  std::string out = lifts_.empty() ? "no lift" : "lifted at " + lifts_ + " aboard";
  if (bursts_ > onPurpose_) out += ", " + std::to_string(bursts_ - onPurpose_) + " burst";
  if (onPurpose_) out += ", " + std::to_string(onPurpose_) + " burst on purpose";
  return out;
}

}  // namespace lockup
