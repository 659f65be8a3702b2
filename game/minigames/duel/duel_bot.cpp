/*
 * Turns the state of the duel into pointer events, so the duel is played through its ordinary
 * touch input. Each Update settles on a tap when the throw-back is allowed, a held drag while an
 * object threatens, or a release. A drag spans several frames, so holding_, side_, movesLeft_ and
 * step_ carry it from one Update to the next.
 */
#include "game/minigames/duel/duel_bot.h"

#include <algorithm>
#include <limits>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "game/base/tools.h"
#include "game/minigames/duel/attacker.h"
#include "game/minigames/duel/defender.h"
#include "game/minigames/duel/duo_zi_dan_aim_line.h"
#include "game/minigames/duel/duo_zi_dan_manager.h"
#include "game/minigames/duel/weapon.h"

namespace lockup {

namespace {
// Projects p onto the line through a and b, then clamps to the segment, so a point beyond an end
// is measured to that end. A segment of no length counts as the point a, which avoids a division
// by 0.
float SegmentDistance(const engine::Vec3& p, const engine::Vec3& a, const engine::Vec3& b) {
  const engine::Vec3 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  const float f = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0;
  return glm::length(p - (a + ab * f));
}
float PathDistance(const std::vector<engine::Vec3>& path, const engine::Vec3& p) {
  float best = std::numeric_limits<float>::max();
  for (size_t k = 1; k < path.size(); ++k) best = std::min(best, SegmentDistance(p, path[k - 1], path[k]));
  return best;
}
}  // namespace

int DuelBot::SafeSide(const Weapon& weapon, const Defender& defender) {
  const DuoZiDanAimLine* line = weapon.aimLine.get();
  engine::SceneObject* head = defender.head();
  if (!line || !head || line->poses.size() < 2) return -1;
  const engine::Transform& d = defender.object().transform();
  engine::Vec3 centre = d.position();
  centre.y = head->transform().position().y;
  // Both spots lie at head height. If the path passes 0.2 from the right one and 1.2 from the left
  // one, the result is -1; a tie gives -1 too.
  const engine::Vec3 left = centre - d.right() * kLeanReach, right = centre + d.right() * kLeanReach;
  return PathDistance(line->poses, left) >= PathDistance(line->poses, right) ? -1 : 1;
}

void DuelBot::Press(engine::Engine& engine, engine::Vec2 at) {
  engine.Get<engine::Input>().Push({engine::PointerPhase::Down, 0, at});
  finger_ = at;
  holding_ = true;
}

// Does nothing unless a drag is held, so Update can call it on every idle frame without sending
// stray Up events.
void DuelBot::Release(engine::Engine& engine) {
  if (!holding_) return;
  engine.Get<engine::Input>().Push({engine::PointerPhase::Up, 0, finger_});
  holding_ = false;
  side_ = 0;
  movesLeft_ = 0;
}

void DuelBot::Update(engine::Engine& engine) {
  DuoZiDanManager* m = DuoZiDanManager::Instance();
  Defender* d = m ? m->defender.get() : nullptr;
  if (!m || !d || m->GameOver()) return Release(engine);
  const auto& screen = engine.Get<engine::Screen>();
  const float w = float(screen.width), h = float(screen.height);
  const engine::Vec2 centre{w * 0.5f, h * 0.45f};

  if (m->canFanJi && !d->IsDead()) {
    // The tap uses pointer 0 as the drag does, so a held drag has to end first.
    Release(engine);
    const double now = engine.clock().time();
    if (now >= nextTap_) {
      engine.Get<engine::Input>().Push({engine::PointerPhase::Down, 0, centre});
      engine.Get<engine::Input>().Push({engine::PointerPhase::Up, 0, centre});
      nextTap_ = now + kTapGap;
      ++throws_;
    }
    return;
  }

  // The first object on its way whose line is set: thrown, or about to leave the hand.
  const Weapon* threat = nullptr;
  for (auto& a : m->curAttackers) {
    const Weapon* wpn = a ? a->weapon.get() : nullptr;
    if (!wpn || wpn->IsComplete() || wpn->isShowAimLine || wpn->showTime <= 0) continue;
    if (!threat || (wpn->isAttack && !threat->isAttack) || (wpn->isAttack == threat->isAttack && wpn->t > threat->t))
      threat = wpn;
  }
  if (!threat || d->isReady || d->IsDead()) return Release(engine);

  const int side = SafeSide(*threat, *d);
  if (holding_ && side != side_) return Release(engine);  // lift, and lean the other way next frame
  if (!holding_) {
    // The drag covers 0.65 of the width, more than the 0.5 that takes the target from upright to a
    // side. Starting at 0.7 or 0.3 keeps it on screen, ending at 0.05 or 0.95. At a width of 720
    // each of the 6 moves is 78 pixels.
    Press(engine, {side < 0 ? w * 0.7f : w * 0.3f, centre.y});
    side_ = side;
    movesLeft_ = kDragFrames;
    step_ = float(side) * w * 0.65f / float(kDragFrames);
    ++dodges_;
    return;
  }
  if (movesLeft_ > 0) {
    --movesLeft_;
    finger_.x += step_;
    engine.Get<engine::Input>().Push({engine::PointerPhase::Move, 0, finger_});
  }
}

std::string DuelBot::Summary() const { return Tools::Join(dodges_, " leans, ", throws_, " throws back"); }

}  // namespace lockup
