#include "game/minigames/darts/darts_bot.h"

#include <cmath>
#include <cstdio>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/testing.h"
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
  return int(std::ceil(share * std::pow(0.85f, std::floor(waited / 3))));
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
  const engine::Vec2 velocity = last_ ? (marker - *last_) / dt : engine::Vec2(0);
  last_ = marker;
  // The dart back in the hand: ready to throw.
  FeiBiaoShou* hand = m->feiBiaoShou.get();
  const bool ready = hand && hand->feiBiao && hand->feiBiao->activeInHierarchy();
  int score = 0, target = 0;
  if (std::sscanf(page->curScore->text.c_str(), "%d/%d", &score, &target) != 2) return;
  const int left = LitIcons(*page);
  if (!ready || left <= 0 || score >= target || reaction_.Waiting()) {
    waitingSince_ = -1;
    return;
  }
  const double now = engine.clock().time();
  if (waitingSince_ < 0) waitingSince_ = now;
  const auto points = PointsUnder(*m->cam, *m->feiBiaoPan, marker + velocity * reaction_.Next(engine));
  if (!points || *points < Wanted(target - score, left, float(now - waitingSince_))) return;
  RengFeiBiaoCtrl* touch = page->object().GetComponentInChildren<RengFeiBiaoCtrl>();
  auto at = touch ? engine::testing::TapPointOf(engine, touch->transform().Path()) : std::nullopt;
  if (!at) return;
  const engine::Vec2 tap = *at;
  reaction_.Later(engine, [&engine, tap] { engine::testing::QueueTap(engine, tap); });
  ++throws_;
  points_ += *points;
}

std::string DartsBot::Summary() const { return Tools::Join(throws_, " darts aimed at ", points_, " points"); }

}  // namespace lockup
