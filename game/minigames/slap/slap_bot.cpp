/*
 * Plays by watching: each Update counts new grade banners, reads the needle's drawn angle and
 * estimates its speed from the previous look. When the predicted angle at landing time is near the
 * centre, it schedules one tap through reaction_. Losing sight of the needle clears the sighting
 * and the amplitude, so both are learnt afresh.
 */
#include "game/minigames/slap/slap_bot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_queue.h"
#include "game/base/tools.h"
#include "game/minigames/slap/da_er_guang_ctrl.h"
#include "game/minigames/slap/da_er_guang_manager.h"
#include "game/minigames/slap/ui_da_er_guang.h"
#include "game/screens/ui_manager.h"

namespace lockup {

// A needle turned by 90 degrees has its up vector at (-1, 0), and atan2(1, 0) gives 90 again.
float SlapBot::DrawnAngle(const engine::SceneObject& needle) {
  const engine::Vec3 up = needle.transform().localRotation() * engine::Vec3(0, 1, 0);
  return std::atan2(-up.x, up.y) * engine::math::kRad2Deg;
}

// With amplitude 94, an angle of 100 becomes q = 194, past 188, so the result is 282 - 194 = 88:
// six degrees beyond the end and back. Adding 4 * amplitude brings negative remainders into range,
// so -100 gives -88.
float SlapBot::Turned(float angle, float amplitude) {
  if (amplitude <= 0) return angle;
  float q = std::fmod(angle + amplitude, 4 * amplitude);
  if (q < 0) q += 4 * amplitude;
  return q <= 2 * amplitude ? q - amplitude : 3 * amplitude - q;
}

void SlapBot::ReadBanners() {
  UIManager* ui = UIManager::Instance();
  auto* page = ui ? dynamic_cast<UIDaErGuang*>(ui->uiDaErGuang.get()) : nullptr;
  if (!page) return;
  engine::Image* banners[3] = {page->unluck.get(), page->good.get(), page->perfect.get()};
  for (int grade = 0; grade < 3; ++grade) {
    engine::Image* b = banners[grade];
    const bool shown = b && b->object().activeInHierarchy() && b->color.a * b->tint.a > 0.5f;
    // Only the change from hidden to shown counts, so one banner seen over many frames is one
    // slap.
    if (shown && !bannerShown_[grade]) ++grades_[grade];
    bannerShown_[grade] = shown;
  }
}

void SlapBot::Update(engine::Engine& engine) {
  reaction_.Update(engine);
  ReadBanners();
  UIManager* ui = UIManager::Instance();
  auto* page = ui ? dynamic_cast<UIDaErGuang*>(ui->uiDaErGuang.get()) : nullptr;
  engine::SceneObject* needle = page && page->isOpen() && page->zhiZhen ? page->zhiZhen.get() : nullptr;
  if (!needle || !needle->activeInHierarchy()) {
    seen_ = false;
    amplitude_ = 0;
    return;
  }
  const float angle = DrawnAngle(*needle);
  amplitude_ = std::max(amplitude_, std::fabs(angle));
  const double now = engine.clock().time();
  float speed = 0;  // degrees a second, as the needle moved since the last look
  if (seen_ && now > lastTime_) speed = float((angle - lastAngle_) / (now - lastTime_));
  const bool watched = seen_;
  seen_ = true;
  lastAngle_ = angle;
  lastTime_ = now;
  // A speed needs two looks, and a pending tap blocks a second one.
  if (!watched || reaction_.Waiting() || std::fabs(speed) < kStill || std::fabs(speed) > kJump) return;
  // Where the needle will be when the tap lands.
  if (std::fabs(Turned(angle + speed * reaction_.Next(engine), amplitude_)) > kAim) return;
  DaErGuangCtrl* touch = page->object().GetComponentInChildren<DaErGuangCtrl>();
  auto at = touch ? engine::TapPointOf(engine, touch->transform().Path()) : std::nullopt;
  if (!at) return;
  // The point is copied into the callback because the local one ends with this call.
  reaction_.Later(engine, [&engine, at = *at] { engine::QueueTap(engine, at); }, reaction_.TimingError(engine));
}

std::string SlapBot::Summary() const {
  return Tools::Join(grades_[kPerfect], " perfect, ", grades_[kGood], " good, ", grades_[kUnluck], " unluck slaps");
}

}  // namespace lockup
