#include "game/minigames/dodgeball/dodgeball_bot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/line_renderer.h"
#include "engine/ui/pointer_queue.h"
#include "game/base/tools.h"
#include "game/minigames/dodgeball/ai_runner.h"
#include "game/minigames/dodgeball/runner.h"
#include "game/minigames/dodgeball/ui_za_lan_qiu.h"
#include "game/minigames/dodgeball/za_ren_aim_line.h"
#include "game/minigames/dodgeball/za_ren_ctrl.h"
#include "game/minigames/dodgeball/za_ren_manager.h"
#include "game/services/phone.h"

namespace lockup {

namespace {
constexpr float kRadToDeg = 57.29578f;
constexpr float kAimAt = 1.0f;           // height the bot aims a ball to arrive at
constexpr float kAimTolerance = 0.25f;   // degrees
constexpr float kMaxStep = 40;           // pixels the finger moves in a frame
constexpr float kBodyLow = 0.3f, kBodyHigh = 1.45f;  // heights a ball can hit the runner at
constexpr float kStraight = 0.1f;        // sideways speed below which a runner runs straight on
constexpr float kHurry = 0.75f;          // the part of the course past which the bot throws anyway
constexpr float kMarkerLead = 0.9f;      // from the ground marker showing to the ball leaving the hand
constexpr float kWeaveEdge = 1.5f;         // where the runner turns back while weaving

}  // namespace

void DodgeballBot::Down(engine::Engine& engine, engine::Vec2 at) {
  engine::QueuePress(engine, at);
  pointer_ = at;
  held_ = true;
}

void DodgeballBot::Move(engine::Engine& engine, engine::Vec2 to) {
  const engine::Screen& screen = engine.Get<engine::Screen>();
  to.x = std::clamp(to.x, 1.0f, float(screen.width - 1));
  to.y = std::clamp(to.y, 1.0f, float(screen.height - 1));
  if (to == pointer_) return;
  engine::QueueMove(engine, to);
  pointer_ = to;
}

void DodgeballBot::Up(engine::Engine& engine) {
  engine::QueueRelease(engine, pointer_);
  held_ = false;
}

void DodgeballBot::Update(engine::Engine& engine) {
  reaction_.Update(engine);
  ZaRenManager* m = ZaRenManager::Instance();
  UIZaLanQiu* page = m ? m->uiZaLanQiu.get() : nullptr;
  ZaRenCtrl* touch = page && page->isOpen() && m->runner ? page->object().GetComponentInChildren<ZaRenCtrl>() : nullptr;
  auto at = touch ? engine::TapPointOf(engine, touch->object().transform().Path()) : std::nullopt;
  if (!at || !m->IsStart()) {
    reaction_.Cancel();
    pressPlanned_ = releasePlanned_ = false;
    if (held_) Up(engine);
    return;
  }
  if (m->isShooting)
    Throw(engine, *m, *at);
  else
    Steer(engine, *m, *at);
}

void DodgeballBot::Throw(engine::Engine& engine, ZaRenManager& m, engine::Vec2 touch) {
  Runner& me = *m.runner;
  const bool inHand = me.lanQiu && me.lanQiu->activeInHierarchy();
  if (!inHand) thrown_ = false;  // the last ball has left the hand
  if (!held_) {
    if (inHand && !thrown_ && !pressPlanned_) {
      pressPlanned_ = true;
      reaction_.Later(engine, [this, &engine, touch] {
        pressPlanned_ = false;
        Down(engine, touch);
      });
    }
    return;
  }
  if (releasePlanned_) return;  // the finger is on its way up
  // The runner nearest the far line, of those running straight on when there are any (a runner
  // stepping aside may turn back while the ball flies), led by where it will be when the ball
  // gets there: the release lands a reaction later, the ball leaves the hand a moment after.
  auto straight = [&](const Runner& r) {
    return !r.Base || std::fabs(glm::dot(r.dir, r.Base->transform().right())) < kStraight;
  };
  Runner* target = nullptr;
  for (auto& r : m.aiRunners) {
    if (!r || !r->isMoving || r->IsDead) continue;
    const bool better = !target || (straight(*r) != straight(*target) ? straight(*r)
                                                                      : r->CurProgress() > target->CurProgress());
    if (better) target = r.get();
  }
  if (!target || !inHand) return;
  // One stepping aside is worth a wait, unless it is near the line.
  const bool worth = straight(*target) || target->CurProgress() > kHurry;
  const engine::Vec3 from = me.lanQiu->transform().position();
  const float g = -engine.Get<engine::PhysicsWorld>().gravity().y;
  const float ahead = reaction_.Next(engine) + ZaRenManager::kThrowDelay;
  float yaw = 0, pitch = 0, t = 0;
  for (int i = 0; i < 3; ++i) {
    engine::Vec3 led = target->transform().position() + target->dir * (ahead + t);
    led.y = kAimAt;
    if (!AimAt(from, led, m.speed, g, yaw, pitch, t)) return;
  }
  // Where the drawn arc points now: the direction of its first step.
  float aimYaw = m.originX, aimPitch = ZaRenManager::kRestPitch;
  const bool arc = m.AimLineShown() && m.aimLine && m.aimLine->poses.size() > 2;
  if (arc) {
    const engine::Vec3 d = m.aimLine->poses[1] - m.aimLine->poses[0];
    aimYaw = std::atan2(d.x, d.z) * kRadToDeg;
    aimPitch = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z)) * kRadToDeg;
  }
  const float dx = std::clamp(yaw, m.originX - ZaRenManager::kYawRange, m.originX + ZaRenManager::kYawRange) - aimYaw;
  const float dy = std::clamp(pitch, ZaRenManager::kMinPitch, ZaRenManager::kMaxPitch) - aimPitch;
  if (std::fabs(dx) < kAimTolerance && std::fabs(dy) < kAimTolerance && arc && worth) {
    releasePlanned_ = true;
    reaction_.Later(engine, [this, &engine] {
      releasePlanned_ = false;
      if (!held_) return;
      Up(engine);
      thrown_ = true;
      ++throws_;
    }, reaction_.TimingError(engine));
    return;
  }
  engine::Vec2 step{dx / (m.sx * Phone::XScale), dy / (m.sy * Phone::YScale)};
  // The first move must carry the finger past the drag threshold before aiming counts.
  if (!arc && glm::length(step) < kMaxStep) step = {kMaxStep, 0};
  const float len = glm::length(step);
  if (len > kMaxStep) step *= kMaxStep / len;
  Move(engine, pointer_ + step);
}

void DodgeballBot::Steer(engine::Engine& engine, ZaRenManager& m, engine::Vec2 touch) {
  Runner& me = *m.runner;
  if (!me.isMoving || !me.Base) {
    if (held_) Up(engine);
    return;
  }
  const engine::Transform& base = me.Base->transform();
  const engine::Vec3 p = me.BasePos();
  const float g = -engine.Get<engine::PhysicsWorld>().gravity().y;
  const float dt = float(engine.clock().deltaTime());
  // The nearest ball that will pass the runner's row at body height, and where across it will be,
  // from where the ball is drawn now and where it was drawn the frame before.
  float threatX = 0, soonest = 1e9f;
  seen_.erase(std::remove_if(seen_.begin(), seen_.end(), [](const Seen& s) { return !s.ball; }), seen_.end());
  for (engine::Transform* child : m.transform().children()) {
    engine::SceneObject& o = child->object();
    if (!o.CompareTag("LanQiu") || !o.activeInHierarchy()) continue;
    const engine::Vec3 now = o.transform().position();
    auto it = std::find_if(seen_.begin(), seen_.end(), [&](const Seen& s) { return s.ball.get() == &o; });
    if (it == seen_.end()) {
      seen_.push_back({&o, now, false});
      continue;
    }
    const engine::Vec3 before = it->at;
    it->at = now;
    if (dt <= 0) continue;
    const engine::Vec3 bp = base.InverseTransformPoint(now);
    const engine::Vec3 bv = base.InverseTransformDirection((now - before) / dt);
    if (bp.z > p.z && !it->passed) {
      it->passed = true;
      ++dodged_;
    }
    const float closing = bv.z - me.fSpeed;
    if (closing <= 0.1f) continue;
    const float t = (p.z - bp.z) / closing;
    if (t < 0 || t > 2.5f) continue;
    const float vy = (now.y - before.y) / dt;
    const float height = now.y + vy * t - 0.5f * g * t * t;
    if (height < kBodyLow || height > kBodyHigh) continue;
    if (t < soonest) {
      soonest = t;
      threatX = bp.x + bv.x * t;
    }
  }
  // No ball in the air yet: the ground marker shows the line of the coming throw.
  // The ball leaves the hand about kMarkerLead after the marker shows, as a player learns.
  const engine::LineRenderer* marker = m.aimLine ? m.aimLine->marker.get() : nullptr;
  const bool markerShown = m.AimLineShown() && marker && marker->positions.size() >= 2;
  if (!markerShown) markerSeenAt_ = -1;
  else if (markerSeenAt_ < 0) markerSeenAt_ = engine.clock().time();
  if (soonest > 1e8f && markerShown) {
    const engine::Vec3 a = base.InverseTransformPoint(marker->positions[0]);
    const engine::Vec3 b = base.InverseTransformPoint(marker->positions[1]);
    if (std::fabs(b.z - a.z) > 1e-3f && p.z > a.z) {
      // Where the line crosses the row the runner will have reached when the ball gets there.
      const float launch = std::max(kMarkerLead - float(engine.clock().time() - markerSeenAt_), 0.0f);
      soonest = launch + (p.z - a.z) / std::max(m.speed, 1.0f);
      const float z = p.z + me.fSpeed * soonest;
      threatX = a.x + (b.x - a.x) * (z - a.z) / (b.z - a.z);
    }
  }
  float want = float(side_);
  if (soonest < 1e8f) {
    // Of going left, right or straight on, the way that leaves the runner furthest from the ball's
    // line when it arrives; the current way wins a tie.
    const float reach = m.leftRightSpeed * std::max(soonest - reaction_.Next(engine), 0.0f);
    float best = -1;
    for (int s : {side_, -side_, 0}) {
      const float fx = std::clamp(p.x + float(s) * reach, -Runner::kSideLimit, Runner::kSideLimit);
      const float clear = std::fabs(fx - threatX);
      if (clear > best + 0.05f) {
        best = clear;
        want = float(s);
      }
    }
    if (want != 0) side_ = want > 0 ? 1 : -1;
  } else if (std::fabs(p.x) > kWeaveEdge) {
    side_ = p.x > 0 ? -1 : 1;
    want = float(side_);
  }
  if (want != planned_) {
    planned_ = want;
    reaction_.Later(engine, [this, want] { want_ = want; }, reaction_.TimingError(engine));
  }
  const engine::Screen& screen = engine.Get<engine::Screen>();
  const float w = float(screen.width);
  const engine::Vec2 target{float(screen.width / 2) + want_ * w / 3.0f, touch.y};
  if (!held_) {
    Down(engine, {float(screen.width / 2), touch.y});
    return;
  }
  // Steering reads the finger only while it moves: nudge it when it is already in place.
  if (target == pointer_) {
    Move(engine, target + engine::Vec2(0, (pointer_.y > touch.y) ? -1.0f : 1.0f));
    return;
  }
  engine::Vec2 step = target - pointer_;
  const float len = glm::length(step);
  if (len > 4 * kMaxStep) step *= 4 * kMaxStep / len;
  Move(engine, pointer_ + step);
}

// Throws take precedence over dodges, and the result is empty when there were neither.
std::string DodgeballBot::Summary() const {
  if (throws_ > 0) return Tools::Join(throws_, " throws");
  return dodged_ > 0 ? Tools::Join(dodged_, " balls dodged") : std::string();
}

}  // namespace lockup
