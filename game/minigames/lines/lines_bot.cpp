/*
 * Plays the matching board by feeding pointer events into the engine's input, one step per Update.
 * While no drag runs, it takes the first unpaired left picture, works out both screen points and
 * hands the press to reaction_ to run later. That press sets dragging_, and the following updates
 * send moves and finally the release. Progress is read back from the manager's leftCheck, so a
 * pair that failed would be tried again.
 */
#include "game/minigames/lines/lines_bot.h"

#include <cmath>

#include "engine/core/input.h"
#include "engine/render/camera.h"
#include "engine/ui/pointer_queue.h"
#include "game/base/tools.h"
#include "game/minigames/lines/lian_xian_ctrl.h"
#include "game/minigames/lines/lian_xian_manager.h"
#include "game/screens/ui_manager.h"

namespace lockup {

namespace {

void Push(engine::Engine& engine, engine::PointerPhase phase, engine::Vec2 at) {
  engine.Get<engine::Input>().Push({phase, 0, at});
}

}  // namespace

void LinesBot::Update(engine::Engine& engine) {
  reaction_.Update(engine);
  LianXianManager* m = LianXianManager::Instance();
  UIManager* ui = UIManager::Instance();
  if (!m || !m->cam || !ui || !ui->uiLianXian || !ui->uiLianXian->isOpen()) return;
  if (dragging_) {
    ++frame_;
    const float t = std::min(1.0f, float(frame_) / float(kDragFrames));
    // Smoothstep: slow at both ends and fastest in the middle. Frame 6 of 24 gives t = 0.25 and
    // about 0.16 of the way, frame 12 exactly half.
    const engine::Vec2 at = from_ + (to_ - from_) * (t * t * (3 - 2 * t));
    Push(engine, frame_ < kDragFrames ? engine::PointerPhase::Move : engine::PointerPhase::Up, at);
    if (frame_ >= kDragFrames) {
      dragging_ = false;
      ++lines_;
    }
    return;
  }
  if (reaction_.Waiting() || m->GameOver()) return;
  // Nothing over the board takes the finger (the doors, a pop-up).
  LianXianCtrl* touch = ui->uiLianXian->object().GetComponentInChildren<LianXianCtrl>();
  if (!touch || !engine::TapPointOf(engine, touch->transform().Path())) return;
  for (size_t i = 0; i < m->left.size() && i < m->answer.size(); ++i) {
    if (m->leftCheck[i] || !m->left[i]) continue;  // its green line is drawn
    const size_t j = size_t(m->answer[i]);
    if (j >= m->right.size() || !m->right[j]) return;
    const engine::Vec3 a = m->cam->WorldToScreenPoint(m->left[i]->transform().position());
    const engine::Vec3 b = m->cam->WorldToScreenPoint(m->right[j]->transform().position());
    // A person lets go off the picture's middle by a share of its reach (the asset's maxDst).
    const engine::Vec3 edge = m->cam->WorldToScreenPoint(m->right[j]->transform().position() +
                                                         engine::Vec3(std::sqrt(m->maxDst), 0, 0));
    // The distance from b to edge is the reach in screen units, which scales the aim error to the
    // size at which the board is drawn.
    const engine::Vec2 miss = reaction_.AimError(engine) * std::abs(edge.x - b.x);
    reaction_.Later(engine, [this, &engine, a, b, miss] {
      from_ = {a.x, a.y};
      to_ = engine::Vec2(b.x, b.y) + miss;
      frame_ = 0;
      dragging_ = true;
      Push(engine, engine::PointerPhase::Down, from_);
    });
    return;
  }
}

std::string LinesBot::Summary() const { return Tools::Join(lines_, lines_ == 1 ? " line drawn" : " lines drawn"); }

}  // namespace lockup
