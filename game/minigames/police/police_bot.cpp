/*
 * Each frame the bot judges from the screen whether the finger should be down, and acts on a
 * change of mind only after a reaction time. While the finger is down and the reticle is up, it
 * picks the nearest officer and drags by a fraction of his offset, frame after frame, until he
 * sits at the middle. It acts only through pushed pointer events, and pressing_ keeps each Down
 * paired with one Up.
 */
#include "game/minigames/police/police_bot.h"

#include <algorithm>
#include <limits>

#include <glm/geometric.hpp>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/render/camera.h"
#include "game/base/tools.h"
#include "game/minigames/police/jing_cha_ctrl.h"
#include "game/minigames/police/shou_ctrl.h"
#include "game/minigames/police/ui_zhao_jing_cha.h"
#include "game/minigames/police/zhao_jing_cha_manager.h"

namespace lockup {

bool PoliceBot::Danger(const ZhaoJingChaManager& m) {
  if (m.Page() && m.Page()->RedAreaShown()) return true;
  for (auto& j : m.jingChas)
    if (j && j->ConeShown()) return true;
  return false;
}

JingChaCtrl* PoliceBot::Nearest(ZhaoJingChaManager& m, engine::Vec2 centre) {
  JingChaCtrl* best = nullptr;
  float bestD = std::numeric_limits<float>::max();
  for (auto& ref : m.jingChas) {
    JingChaCtrl* j = ref.get();
    if (!j || j->isGray || j->ConeShown()) continue;
    const engine::Vec3 p = m.shou->cam->WorldToScreenPoint(j->Center());
    // A point behind the camera can still project onto the screen, so it is dropped before
    // distances are compared.
    if (p.z <= 0) continue;
    const float d = glm::length(engine::Vec2(p) - centre);
    if (d < bestD) bestD = d, best = j;
  }
  return best;
}

engine::Vec2 PoliceBot::DragToward(engine::Vec2 off, engine::Vec2 lastOff, float dt, float refPerPixel) {
  // At 60 frames a second and refPerPixel 1, a target that moved 5 pixels goes at 300 a second and
  // gets no drag; at 4 pixels it goes at 240, and an offset of 200 gives a drag of 20.
  if (dt <= 0 || glm::length(off - lastOff) * refPerPixel / dt > kSettle) return {0, 0};
  return off * kGain;
}

void PoliceBot::Update(engine::Engine& engine) {
  reaction_.Update(engine);
  ZhaoJingChaManager* m = ZhaoJingChaManager::Instance();
  engine::Input& input = engine.Get<engine::Input>();
  const engine::Screen& screen = engine.Get<engine::Screen>();
  const engine::Vec2 centre(float(screen.width) * 0.5f, float(screen.height) * 0.4f);
  auto release = [&] {
    if (!pressing_) return;
    input.Push({engine::PointerPhase::Up, 0, finger_});
    pressing_ = false;
  };
  UIZhaoJingCha* page = m ? m->Page() : nullptr;
  if (!page || !page->isOpen() || m->IsEnd || !m->shou || !m->shou->cam) {
    // A queued press is dropped too, or it would go off after play has ended.
    reaction_.Cancel();
    wantPress_ = false;
    return release();
  }
  const bool danger = Danger(*m);
  // Press and let go a reaction time after what the screen shows.
  if (danger == wantPress_ && !reaction_.Waiting()) {
    // The two being equal means the wish must flip: danger while pressing, or calm while released.
    const bool press = !danger;
    reaction_.Later(engine, [this, press, &input, centre] {
      wantPress_ = press;
      if (press && !pressing_) {
        finger_ = centre;
        input.Push({engine::PointerPhase::Down, 0, finger_});
        pressing_ = true;
        ++looks_;
      } else if (!press && pressing_) {
        input.Push({engine::PointerPhase::Up, 0, finger_});
        pressing_ = false;
        ++pullBacks_;
      }
    });
  }
  if (!pressing_ || !page->aim || !page->aim->activeSelf()) return;
  const engine::Vec2 mid(float(screen.width / 2), float(screen.height / 2));
  JingChaCtrl* target = Nearest(*m, mid);
  if (!target) return;
  // Drag the way the officer is from the reticle: the view follows the finger.
  const engine::Vec2 off = engine::Vec2(m->shou->cam->WorldToScreenPoint(target->Center())) - mid;
  const engine::Vec2 step = DragToward(off, lastOff_, engine.clock().deltaTime(), 720.0f / float(screen.width));
  // Kept even when the drag is too small to send, since the next frame measures the target's speed
  // against it.
  lastOff_ = off;
  if (glm::length(step) < 1) return;
  finger_ += step;
  input.Push({engine::PointerPhase::Move, 0, finger_});
}

std::string PoliceBot::Summary() const { return Tools::Join(looks_, " looks out, ", pullBacks_, " pulled back"); }

}  // namespace lockup
