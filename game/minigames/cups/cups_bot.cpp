#include "game/minigames/cups/cups_bot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/ui/pointer_queue.h"
#include "game/minigames/cups/huan_wei_zhi_manager.h"
#include "game/minigames/cups/ui_huan_wei_zhi.h"
#include "game/screens/ui_manager.h"

namespace lockup {

namespace {
constexpr float kCupMiddle = 0.16f;  // above a cup's origin (its rim on the table)

// The drawn cup nearest to a screen point, or -1.
int NearestCup(const HuanWeiZhiManager& m, engine::Vec2 at) {
  int best = -1;
  float bestDistance = std::numeric_limits<float>::max();
  for (int i = 0; i < int(m.cups.size()); ++i) {
    auto p = CupsBot::CupOnScreen(m, i);
    if (!p) continue;
    const float d = glm::length(*p - at);
    if (d < bestDistance) bestDistance = d, best = i;
  }
  return best;
}
// One cup stands clearly higher than the others: the coin under it is in sight.
bool ACupIsHeldUp(const HuanWeiZhiManager& m) {
  float low = std::numeric_limits<float>::max(), high = -low;
  for (const auto& c : m.cups) {
    if (!c) return false;
    low = std::min(low, c->transform().position().y);
    high = std::max(high, c->transform().position().y);
  }
  return high - low > 0.3f;
}
}  // namespace

std::optional<engine::Vec2> CupsBot::CupOnScreen(const HuanWeiZhiManager& m, int cup) {
  engine::Camera* cam = engine::Camera::main();
  if (!cam || cup < 0 || size_t(cup) >= m.cups.size() || !m.cups[size_t(cup)]) return std::nullopt;
  const engine::Vec3 p = cam->WorldToScreenPoint(m.cups[size_t(cup)]->transform().position() +
                                                 engine::Vec3(0, kCupMiddle, 0));
  if (p.z <= 0) return std::nullopt;
  return engine::Vec2(p.x, p.y);
}

void CupsBot::Update(engine::Engine& engine) {
  reaction_.Update(engine);
  HuanWeiZhiManager* m = HuanWeiZhiManager::Instance();
  engine::Camera* cam = engine::Camera::main();
  if (!m || !cam) return;
  // A finger beside the cup chooses nothing and the hint keeps asking: a person taps again.
  if (tapped_ && engine.clock().time() - tappedAt_ < kLookAgain) return;
  if (!followed_) {
    // The coin shows while its cup is held up: the cup over it is the one to follow.
    if (!m->coin || !m->coin->activeInHierarchy() || !ACupIsHeldUp(*m)) return;
    const float coinX = cam->WorldToScreenPoint(m->coin->transform().position()).x;
    int best = -1;
    float bestDx = std::numeric_limits<float>::max();
    for (int i = 0; i < int(m->cups.size()); ++i)
      if (auto p = CupOnScreen(*m, i); p && std::abs(p->x - coinX) < bestDx) bestDx = std::abs(p->x - coinX), best = i;
    if (best >= 0) followed_ = CupOnScreen(*m, best);
    return;
  }
  if (const int cup = NearestCup(*m, *followed_); cup >= 0) followed_ = CupOnScreen(*m, cup);
  // The hint that asks for a choice shows once the shuffle is over.
  const MiniGameKind* kind = MiniGameKinds::FindByManager(HuanWeiZhiManager::kTypeName);
  UIManager* ui = UIManager::Instance();
  auto* page = kind && ui ? dynamic_cast<UIHuanWeiZhi*>(ui->GameScreen(kind->type)) : nullptr;
  if (!page || !page->hint || !page->hint->activeInHierarchy() || reaction_.Waiting()) return;
  const engine::Vec2 aim = reaction_.AimError(engine);
  reaction_.Later(engine, [this, &engine, aim] {
    HuanWeiZhiManager* now = HuanWeiZhiManager::Instance();
    engine::Camera* cam = engine::Camera::main();
    if (!now || !cam || !followed_) return;
    const int cup = NearestCup(*now, *followed_);
    if (auto at = CupOnScreen(*now, cup)) {
      tapped_ = true;
      tappedAt_ = engine.clock().time();
      // A person's finger lands off the cup's middle by a share of its half height.
      const engine::Vec3 top = cam->WorldToScreenPoint(now->cups[size_t(cup)]->transform().position() +
                                                       engine::Vec3(0, 2 * kCupMiddle, 0));
      engine::QueueTap(engine, *at + aim * std::abs(top.y - at->y));
    }
  });
}

std::string CupsBot::Summary() const {
  return tapped_ ? "tapped the followed cup" : "no cup chosen";
}

}  // namespace lockup
