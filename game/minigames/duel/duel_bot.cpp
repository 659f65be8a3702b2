/*
 * Plays the duel through queued pointer input, as a finger would. Each update works out which side
 * to lean to and, when that changes, schedules a press and drag after a reaction delay; the drag
 * is then fed out one move per update. The throw-back hint is answered with a tap in the same
 * delayed way. finger_ and holding_ track the one simulated finger, so a new press must follow a
 * release.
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
#include "engine/ui/pointer_queue.h"
#include "game/base/tools.h"
#include "game/minigames/duel/attacker.h"
#include "game/minigames/duel/defender.h"
#include "game/minigames/duel/duo_zi_dan_aim_line.h"
#include "game/minigames/duel/duo_zi_dan_manager.h"
#include "game/minigames/duel/ui_duo_zi_dan.h"
#include "game/minigames/duel/weapon.h"

namespace lockup {

namespace {
float SegmentDistance(const engine::Vec3& p, const engine::Vec3& a, const engine::Vec3& b) {
  const engine::Vec3 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  // Clamping keeps the nearest point within the segment; a segment of zero length falls back to
  // its start point.
  const float f = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0;
  return glm::length(p - (a + ab * f));
}
float PathDistance(const std::vector<engine::Vec3>& path, const engine::Vec3& p) {
  float best = std::numeric_limits<float>::max();
  for (size_t k = 1; k < path.size(); ++k) best = std::min(best, SegmentDistance(p, path[k - 1], path[k]));
  return best;
}
}  // namespace

// Compares how far the flight path passes from the head leaned to either side and returns -1 for
// left or 1 for right. Left also wins ties and is the answer when there is no usable path.
int DuelBot::SafeSide(const Weapon& weapon, const Defender& defender) {
  const DuoZiDanAimLine* line = weapon.aimLine.get();
  engine::SceneObject* head = defender.head();
  if (!line || !head || line->poses.size() < 2) return -1;
  const engine::Transform& d = defender.object().transform();
  // The body's position at head height, so the lean of the moment does not shift the two tested
  // points.
  engine::Vec3 centre = d.position();
  centre.y = head->transform().position().y;
  const engine::Vec3 left = centre - d.right() * kLeanReach, right = centre + d.right() * kLeanReach;
  return PathDistance(line->poses, left) >= PathDistance(line->poses, right) ? -1 : 1;
}

static bool Drawn(const Weapon& w) { return w.aimLine && w.aimLine->object().activeInHierarchy(); }

void DuelBot::Press(engine::Engine& engine, engine::Vec2 at) {
  engine::QueuePress(engine, at);
  finger_ = at;
  holding_ = true;
}

void DuelBot::Release(engine::Engine& engine) {
  if (!holding_) return;
  engine::QueueRelease(engine, finger_);
  holding_ = false;
  side_ = 0;
  movesLeft_ = 0;
}

// Picks the nearest object in flight and returns its safe side, or 0 when nothing threatens. An
// object counts as thrown once its line has been seen and is no longer drawn.
int DuelBot::WantedSide(DuoZiDanManager& m, const Defender& d) {
  const engine::Transform& dt = d.object().transform();
  const Weapon* threat = nullptr;
  float nearest = std::numeric_limits<float>::max();
  for (auto& a : m.curAttackers) {
    Weapon* w = a ? a->weapon.get() : nullptr;
    if (!w || !w->object().activeInHierarchy()) continue;
    if (Drawn(*w)) {
      if (std::find(seenLines_.begin(), seenLines_.end(), w) == seenLines_.end()) seenLines_.emplace_back(w);
      continue;  // still aiming: the line follows the head
    }
    if (std::find(seenLines_.begin(), seenLines_.end(), w) == seenLines_.end()) continue;
    const float ahead = glm::dot(w->object().transform().position() - dt.position(), dt.forward());
    // Already past the defender, so it can no longer be dodged.
    if (ahead < -kPastDefender) continue;
    if (ahead < nearest) {
      nearest = ahead;
      threat = w;
    }
  }
  return threat ? SafeSide(*threat, d) : 0;
}

void DuelBot::Lean(engine::Engine& engine, int side) {
  if (holding_ && side != side_) Release(engine);
  if (side == 0 || holding_) return;
  const auto& screen = engine.Get<engine::Screen>();
  const float w = float(screen.width), h = float(screen.height);
  // The press starts on the far side to leave room for the drag. To lean left on a width of 1000,
  // the finger goes from 700 to 50 in kDragFrames equal steps.
  Press(engine, {side < 0 ? w * 0.7f : w * 0.3f, h * 0.45f});
  side_ = side;
  movesLeft_ = kDragFrames;
  step_ = float(side) * w * 0.65f / float(kDragFrames);
  ++dodges_;
}

void DuelBot::Update(engine::Engine& engine) {
  reaction_.Update(engine);
  DuoZiDanManager* m = DuoZiDanManager::Instance();
  Defender* d = m ? m->defender.get() : nullptr;
  if (!m || !d || m->GameOver()) {
    // A reaction still waiting would otherwise press the screen after the duel has ended.
    reaction_.Cancel();
    planned_ = 0;
    tapPlanned_ = false;
    return Release(engine);
  }
  const auto& screen = engine.Get<engine::Screen>();
  const engine::Vec2 centre{float(screen.width) * 0.5f, float(screen.height) * 0.45f};

  // The throw-back hint on the screen: a tap.
  UIDuoZiDan* page = m->Page();
  const bool hint2 = page && page->hint2 && page->hint2->activeInHierarchy();
  // Rearmed once the hint is gone, so each showing gets one tap rather than one per frame.
  if (!hint2) tapPlanned_ = false;
  if (hint2 && !tapPlanned_) {
    tapPlanned_ = true;
    reaction_.Later(engine, [this, &engine, centre] {
      Release(engine);
      engine::QueuePress(engine, centre);
      engine::QueueRelease(engine, centre);
      ++throws_;
    }, reaction_.TimingError(engine));
  }

  const int wanted = WantedSide(*m, *d);
  // Only a change of side is scheduled; the same wish on later frames adds no further reaction.
  if (wanted != planned_) {
    planned_ = wanted;
    reaction_.Later(engine, [this, &engine, wanted] { Lean(engine, wanted); }, reaction_.TimingError(engine));
  }
  // When the moves run out the finger stays down, holding the lean until another side is wanted.
  if (holding_ && movesLeft_ > 0) {
    --movesLeft_;
    finger_.x += step_;
    engine::QueueMove(engine, finger_);
  }
}

std::string DuelBot::Summary() const { return Tools::Join(dodges_, " leans, ", throws_, " throws back"); }

}  // namespace lockup
