#include "game/minigames/darts/darts_bot.h"

#include <cmath>
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_queue.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/base/tools.h"
#include "game/minigames/darts/fei_biao_pan.h"
#include "game/minigames/darts/fei_biao_shou.h"
#include "game/minigames/darts/reng_fei_biao_ctrl.h"
#include "game/minigames/darts/reng_fei_biao_manager.h"
#include "game/minigames/darts/ui_reng_fei_biao.h"
#include "game/screens/ui_manager.h"

namespace lockup {

namespace {

// The points of the board under a screen point, as the board is drawn.
std::optional<int> PointsUnder(const engine::Camera& cam, const FeiBiaoPan& board, engine::Vec2 screen) {
  if (!board.center) return std::nullopt;
  const engine::Transform& c = board.center->transform();
  const engine::Ray ray = cam.ScreenPointToRay(screen);
  const engine::Vec3 normal = c.forward();
  const float along = glm::dot(ray.direction, normal);
  if (std::fabs(along) < 1e-5f) return std::nullopt;
  const float t = glm::dot(c.position() - ray.origin, normal) / along;
  if (t <= 0) return std::nullopt;
  const engine::Vec3 hit = ray.GetPoint(t);
  const engine::Vec3 local = c.InverseTransformPoint(hit);
  return FeiBiaoPan::ScoreAt(local.x, local.y, glm::length(hit - c.position()));
}

int LitIcons(const UIRengFeiBiao& page) {
  int lit = 0;
  for (const auto& icon : page.feiBiaos)
    if (icon && icon->object().activeInHierarchy() && icon->sprite.name() == "darts_1") ++lit;
  return lit;
}

}  // namespace

int DartsBot::Wanted(int needed, int dartsLeft, float waited) {
  if (dartsLeft <= 0 || needed <= 0) return 0;
  const float share = float(needed) / float(dartsLeft);
  return int(std::ceil(share * std::pow(0.9f, std::floor(std::max(waited - 8, 0.0f) / 4))));
}

void DartsBot::Update(engine::Engine& engine) {
  reaction_.Update(engine);
  UIManager* ui = UIManager::Instance();
  RengFeiBiaoManager* m = RengFeiBiaoManager::Instance();
  UIRengFeiBiao* page = ui ? dynamic_cast<UIRengFeiBiao*>(ui->uiRengFeiBiao.get()) : nullptr;
  if (!m || !page || !page->isOpen() || !ui->uiCamera || !m->cam || !m->feiBiaoPan || !page->aim || !page->curScore)
    return;
  // The marker where the screen shows it, and how it moves.
  const engine::Vec2 marker = engine::RectTransformUtility::WorldToScreenPoint(ui->uiCamera.get(), page->aim->transform().position());
  const float dt = std::max(engine.clock().deltaTime(), 1e-4f);
  const double now = engine.clock().time();
  if (!seen_.empty() && glm::length(marker - seen_.front()) > kJump * dt) {
    // The marker jumped to another path: the jumps keep a beat, which a person soon feels.
    seen_.clear();
    if (lastJump_ >= 0 && now - lastJump_ > kBeat) jumpEvery_ = now - lastJump_;
    lastJump_ = now;
  }
  seen_.insert(seen_.begin(), marker);
  if (seen_.size() > 3) seen_.resize(3);
  // The dart back in the hand: ready to throw.
  FeiBiaoShou* hand = m->feiBiaoShou.get();
  const bool held = hand && hand->feiBiao && hand->feiBiao->activeInHierarchy();
  if (!held) {
    tapped_ = false;
    heldSince_ = -1;
  } else if (heldSince_ < 0) {
    heldSince_ = now;
  }
  // A person waits for the hand to settle with its new dart; a tap that changed nothing is tried again.
  const bool ready = held && now - heldSince_ >= kSettle;
  if (tapped_ && !reaction_.Waiting() && now - tappedAt_ > kSettle) tapped_ = false;
  int score = 0, target = 0;
  if (std::sscanf(page->curScore->text.c_str(), "%d/%d", &score, &target) != 2) return;
  const int left = LitIcons(*page);
  if (!ready || tapped_ || left <= 0 || score >= target) {
    waitingSince_ = -1;  // the patience starts again with the next dart
    return;
  }
  if (waitingSince_ < 0) waitingSince_ = now;
  if (reaction_.Waiting() || seen_.size() < 3) return;
  const engine::Vec2 v = (seen_[0] - seen_[1]) / dt;
  const engine::Vec2 a = (seen_[0] - 2.0f * seen_[1] + seen_[2]) / (dt * dt);
  const float ahead = reaction_.Next(engine) + dt;  // the tap counts at the start of the frame after
  // Whatever the board shows, a person who has waited this long throws where the marker is.
  const bool impatient = now - waitingSince_ > kPatience;
  if (jumpEvery_ > 0 && !impatient) {
    double nextJump = lastJump_ + jumpEvery_;
    while (nextJump < now) nextJump += jumpEvery_;
    if (now + ahead + kMargin >= nextJump) return;  // the marker would jump before the dart goes
  }
  const int wanted = Wanted(target - score, left, float(now - waitingSince_));
  std::optional<int> points;
  // The spot, a little either side of it and a little earlier and later, must all be worth it:
  // the middle of a segment, not its edge.
  const engine::Vec2 spot = marker + v * ahead + 0.5f * a * ahead * ahead;
  const engine::Vec2 around[] = {{0, 0}, {kRoom, 0}, {-kRoom, 0}, {0, kRoom}, {0, -kRoom}};
  for (const engine::Vec2& d : around) {
    const auto p = PointsUnder(*m->cam, *m->feiBiaoPan, spot + d);
    if (d == engine::Vec2(0)) points = p.value_or(0);
    if (!impatient && (!p || *p < wanted)) return;
  }
  for (float t : {ahead - kMargin, ahead + kMargin}) {
    const auto p = PointsUnder(*m->cam, *m->feiBiaoPan, marker + v * t + 0.5f * a * t * t);
    if (!impatient && (!p || *p < wanted)) return;
  }
  RengFeiBiaoCtrl* touch = page->object().GetComponentInChildren<RengFeiBiaoCtrl>();
  auto at = touch ? engine::TapPointOf(engine, touch->transform().Path()) : std::nullopt;
  if (!at) return;
  const engine::Vec2 tap = *at;
  tapped_ = true;
  reaction_.Later(engine, [this, &engine, tap] {
    tappedAt_ = engine.clock().time();
    engine::QueueTap(engine, tap);
  });
  ++throws_;
  points_ += *points;
  aimed_.push_back(*points);
}

std::string DartsBot::Summary() const {
  std::string each;
  for (int p : aimed_) each += " " + std::to_string(p);
  return Tools::Join(throws_, " darts aimed at ", points_, " points (", each.empty() ? "" : each.substr(1), ")");
}

}  // namespace lockup
