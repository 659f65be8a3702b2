#include "game/minigames/rubbish/rubbish_bot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_queue.h"
#include "game/base/tools.h"
#include "game/minigames/rubbish/aim_line.h"
#include "game/minigames/rubbish/aim_line_ctrl.h"
#include "game/minigames/rubbish/la_ji_tong.h"
#include "game/minigames/rubbish/reng_ping_zi_manager.h"
#include "game/minigames/rubbish/ui_reng_zhi_tuan.h"
#include "game/screens/listeners.h"
#include "game/screens/ui_main.h"
#include "game/screens/ui_manager.h"
#include "game/services/phone.h"

namespace lockup {

namespace {

// The bins filled so far, as the row of dots at the top shows them.
int FilledDots() {
  UIManager* ui = UIManager::Instance();
  auto* points = ui ? dynamic_cast<UIPoint*>(ui->uiPoint.get()) : nullptr;
  if (!points || !points->p || !points->p->activeInHierarchy()) return 0;
  int lit = 0;
  for (auto* dot : points->p->transform().children())
    if (auto* img = dot->object().GetComponent<engine::Image>(); img && img->sprite.name() == "common_checkpoint_s1") ++lit;
  return lit;
}

// The next bin to fill, once it is on show and grown in fully.
LaJiTong* BinOnShow(const RengPingZiManager& m) {
  const size_t next = size_t(FilledDots());
  if (next >= m.laJiTongs.size()) return nullptr;
  LaJiTong* bin = m.laJiTongs[next].get();
  return bin && bin->object().activeInHierarchy() && bin->transform().localScale().x > 0.99f ? bin : nullptr;
}

// The middle of the bin's opening: its catching area, as drawn.
engine::Vec3 MiddleOf(LaJiTong& bin) {
  TriggerListener* area = bin.trigger ? bin.trigger.get() : bin.object().GetComponentInChildren<TriggerListener>();
  return area ? area->transform().position() : bin.transform().position();
}

engine::Vec2 Flat(const engine::Vec3& v) { return {v.x, v.z}; }

// Half the width of the bin's inside, as drawn (its catching area).
float InsideHalf(LaJiTong& bin) {
  TriggerListener* area = bin.trigger ? bin.trigger.get() : bin.object().GetComponentInChildren<TriggerListener>();
  auto* box = area ? area->object().GetComponent<engine::BoxCollider>() : nullptr;
  return box ? 0.5f * std::min(box->size.x, box->size.z) : 0.25f;
}

}  // namespace

void RubbishBot::WatchLanding() {
  engine::Rigidbody* piece = flying_.get();
  if (!piece) return;
  const engine::Vec3 p = piece->position();
  // It has come down to where the line ended: the miss is plain to see.
  if (piece->velocity().y < 0 && p.y < aimed_.y + 0.15f) {
    const engine::Vec2 miss = Flat(p) - Flat(aimed_);
      if (glm::length(miss) < 1.5f) offset_ -= 0.6f * miss;
    // Never so far off the middle that the line would have to end on the rim.
    if (glm::length(offset_) > kMaxOffset) offset_ *= kMaxOffset / glm::length(offset_);
    flying_ = nullptr;
  }
}

void RubbishBot::Update(engine::Engine& engine) {
  reaction_.Update(engine);
  WatchLanding();
  // Watch the last piece until it lies still (or the bin took it): did it go in?
  if (engine::Rigidbody* last = watching_.get()) {
    stillFor_ = glm::length(last->velocity()) < kStill ? stillFor_ + engine.clock().deltaTime() : 0;
    if (stillFor_ < kSettled && engine.clock().time() - thrownAt_ < kPatience) return;
    watching_ = nullptr;
  } else if (thrownAt_ >= 0 && engine.clock().time() - thrownAt_ < kReadDots) {
    return;  // it went: the dots light up as the bin takes it
  }
  UIManager* ui = UIManager::Instance();
  RengPingZiManager* m = RengPingZiManager::Instance();
  auto* page = ui ? dynamic_cast<UIRengZhiTuan*>(ui->uiRengZhiTuan.get()) : nullptr;
  if (!m || !page || !page->isOpen() || !m->cam || !m->aimLine) return;
  auto* line = m->aimLine->object().GetComponent<engine::LineRenderer>();
  LaJiTong* bin = BinOnShow(*m);
  const bool ready = m->aimLine->object().activeInHierarchy() && line && line->positions.size() >= 2;
  auto& input = engine.Get<engine::Input>();
  if (!ready || !bin) {
    if (holding_ && !letGo_) {
      input.Push({engine::PointerPhase::Up, 0, finger_});
      holding_ = false;
    }
    return;
  }
  if (!holding_) {
    AimLineCtrl* touch = page->object().GetComponentInChildren<AimLineCtrl>();
    auto at = touch ? engine::TapPointOf(engine, touch->transform().Path()) : std::nullopt;
    if (!at) return;
    finger_ = *at;
    holding_ = true;
    letGo_ = false;
    input.Push({engine::PointerPhase::Down, 0, finger_});
    return;
  }
  if (letGo_) return;
  // Read the drawn line against the bin.
  const engine::Vec3 from = m->aimLine->transform().position();
  const engine::Vec3 end = line->positions.back();
  target_ = MiddleOf(*bin) + engine::Vec3(offset_.x, 0, offset_.y);
  const engine::Vec2 toEnd = Flat(end - from), toBin = Flat(target_ - from);
  const float yawErr = glm::degrees(std::atan2(toBin.x, toBin.y) - std::atan2(toEnd.x, toEnd.y));
  const float reach = glm::length(toEnd), want = glm::length(toBin);
  // The line ends inside the bin, under its rim, and the bin lights up.
  const engine::Vec2 inBin = glm::abs(Flat(end) - Flat(MiddleOf(*bin)));
  if (bin->Highlighted() && end.y < MiddleOf(*bin).y + kRim && std::max(inBin.x, inBin.y) < InsideHalf(*bin) - kWall) {
    letGo_ = true;
    aimed_ = end;
      reaction_.Later(engine, [this, &engine] {
      engine::QueueRelease(engine, finger_);
      holding_ = false;
      ++throws_;
      if (RengPingZiManager* mm = RengPingZiManager::Instance())
        for (auto* body : mm->object().GetComponentsInChildren<engine::Rigidbody>())
          if (body->object().CompareTag("LaJi") && body->isKinematic) flying_ = watching_ = body;
      thrownAt_ = engine.clock().time();
      stillFor_ = 0;
    });
    return;
  }
  // Turn towards the bin and stretch the arc towards it, a little at a time.
  AimLineCtrl* ctrl = page->aimLineCtrl.get();
  if (!ctrl) return;
  const float speed = std::max(ctrl->speed, 1.0f);
  const float perStrength = std::max(2 * std::max(reach, 0.3f) * AimLineCtrl::b / speed, 1e-3f);  // metres of reach
  engine::Vec2 move(yawErr / (ctrl->sx * Phone::XScale), (want - reach) / perStrength / (ctrl->sy * Phone::YScale));
  move *= 0.35f;
  if (glm::length(move) > kStep) move *= kStep / glm::length(move);
  // The finger creeps the last bit (and never stops dead, so the drag goes on).
  if (glm::length(move) < kCreep) move = glm::length(move) > 0 ? move * (kCreep / glm::length(move)) : engine::Vec2(0, kCreep);
  finger_ += move;
  input.Push({engine::PointerPhase::Move, 0, finger_});
}

std::string RubbishBot::Summary() const { return Tools::Join(throws_, " pieces thrown"); }

}  // namespace lockup
