#include "game/minigames/rubbish/rubbish_bot.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/scene_object.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/ui/testing.h"
#include "game/base/tools.h"
#include "game/minigames/rubbish/aim_line.h"
#include "game/minigames/rubbish/aim_line_ctrl.h"
#include "game/minigames/rubbish/la_ji_tong.h"
#include "game/minigames/rubbish/reng_ping_zi_manager.h"
#include "game/minigames/rubbish/ui_reng_zhi_tuan.h"
#include "game/screens/listeners.h"
#include "game/screens/ui_manager.h"
#include "game/services/phone.h"

namespace lockup {

namespace {

// The bin on show, grown in fully.
LaJiTong* BinOnShow(const RengPingZiManager& m) {
  for (auto& bin : m.laJiTongs)
    if (bin && bin->object().activeInHierarchy() && bin->transform().localScale().x > 0.99f) return bin.get();
  return nullptr;
}

// The middle of the bin's opening: its catching area, as drawn.
engine::Vec3 MiddleOf(LaJiTong& bin) {
  TriggerListener* area = bin.trigger ? bin.trigger.get() : bin.object().GetComponentInChildren<TriggerListener>();
  return area ? area->transform().position() : bin.transform().position();
}

engine::Vec2 Flat(const engine::Vec3& v) { return {v.x, v.z}; }

}  // namespace

void RubbishBot::WatchLanding() {
  engine::Rigidbody* piece = flying_.get();
  if (!piece) return;
  const engine::Vec3 p = piece->position();
  // It has come down to where the line ended: the miss is plain to see.
  if (piece->velocity().y < 0 && p.y < aimed_.y + 0.15f) {
    const engine::Vec2 miss = Flat(p) - Flat(aimed_);
    if (glm::length(miss) < 1.5f) offset_ -= 0.6f * miss;
    flying_ = nullptr;
  }
}

void RubbishBot::Update(engine::Engine& engine) {
  reaction_.Update(engine);
  WatchLanding();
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
    auto at = touch ? engine::testing::TapPointOf(engine, touch->transform().Path()) : std::nullopt;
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
  const float miss = glm::length(Flat(end) - Flat(target_));
  if (miss < kInside && bin->Highlighted()) {
    letGo_ = true;
    aimed_ = end;
    reaction_.Later(engine, [this, &engine] {
      engine.Get<engine::Input>().Push({engine::PointerPhase::Up, 0, finger_});
      holding_ = false;
      ++throws_;
      if (RengPingZiManager* mm = RengPingZiManager::Instance())
        for (auto* body : mm->object().GetComponentsInChildren<engine::Rigidbody>())
          if (body->object().CompareTag("LaJi") && body->isKinematic) flying_ = body;
    });
    return;
  }
  // Turn towards the bin and stretch the arc towards it, a little at a time.
  AimLineCtrl* ctrl = page->aimLineCtrl.get();
  if (!ctrl) return;
  const float speed = std::max(ctrl->speed, 1.0f);
  const float perStrength = std::max(2 * std::max(reach, 0.3f) * AimLineCtrl::b / speed, 1e-3f);  // metres of reach
  engine::Vec2 move(yawErr / (ctrl->sx * Phone::XScale), (want - reach) / perStrength / (ctrl->sy * Phone::YScale));
  move *= 0.5f;
  if (glm::length(move) > kStep) move *= kStep / glm::length(move);
  if (glm::length(move) < 1) move = glm::length(move) > 0 ? move / glm::length(move) : engine::Vec2(0, 1);
  finger_ += move;
  input.Push({engine::PointerPhase::Move, 0, finger_});
}

std::string RubbishBot::Summary() const { return Tools::Join(throws_, " pieces thrown"); }

}  // namespace lockup
