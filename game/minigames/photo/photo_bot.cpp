/*
 * Plays the round by comparing the posture in the next sketch with the way the prisoner's body is
 * turned, not by reading the manager's curDir or matchOrder. Each Update() runs the reactions that
 * are due, carries on a swipe in progress, or else checks whether the last act has shown its
 * effect, and only then decides on a new one. That is a tap on the shutter when Asked() and
 * Facing() agree, and otherwise a swipe. One decision is pending at a time, and its act sets wait_
 * to hold back the next.
 */
#include "game/minigames/photo/photo_bot.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/scene_object.h"
#include "engine/ui/image.h"
#include "engine/ui/pointer_queue.h"
#include "game/base/tools.h"
#include "game/minigames/photo/pai_zhao_cha.h"
#include "game/minigames/photo/pai_zhao_manager.h"
#include "game/minigames/photo/ui_pai_zhao.h"
#include "game/screens/ui_manager.h"

namespace lockup {

namespace {
UIPaiZhao* PageOf() {
  const MiniGameKind* kind = MiniGameKinds::FindByManager(PaiZhaoManager::kTypeName);
  UIManager* ui = UIManager::Instance();
  return kind && ui ? dynamic_cast<UIPaiZhao*>(ui->GameScreen(kind->type)) : nullptr;
}

// Photos in their slots, and whether the last one has landed (its card still, the photo at rest).
int PhotosShown(const UIPaiZhao& page, bool& landed) {
  int n = 0;
  landed = true;
  for (const auto& ri : page.ris) {
    if (!ri || !ri->object().activeSelf()) continue;
    ++n;
    const engine::Transform& t = ri->transform();
    const engine::Transform* card = t.parent() ? t.parent()->parent() : nullptr;
    // Each visible photo overwrites this, so the last one decides; with none visible, landed stays
    // true.
    landed = std::fabs(t.localScale().x - 1) < 1e-3f && (!card || std::fabs(card->localScale().x - 1) < 1e-3f);
  }
  return n;
}
}  // namespace

int PhotoBot::Facing(const PaiZhaoManager& m) {
  const PaiZhaoCha* cha = m.playerStr.get();
  engine::Animator* anim = cha ? cha->GetAnima() : nullptr;
  engine::Transform* body = anim ? anim->GetBoneTransform("Bip001") : nullptr;
  if (!body) return 2;
  // The x of the bone's forward axis tells the side. Beyond 0.95 he is within about 18 degrees of
  // a full profile, and below 0.05 within about 3 degrees of square to it. A value such as 0.5 is
  // mid-turn and gives 2.
  const engine::Vec3 forward = body->rotation() * engine::Vec3(0, 0, 1);
  if (forward.x < -0.95f) return -1;
  if (forward.x > 0.95f) return 1;
  if (std::fabs(forward.x) < 0.05f) return 0;
  return 2;
}

int PhotoBot::Asked(const UIPaiZhao& page, int i) {
  if (i < 0 || size_t(i) >= page.standards.size() || !page.standards[size_t(i)]) return 2;
  const engine::Image& sketch = *page.standards[size_t(i)];
  if (sketch.sprite.name() == "photo_sketch_01") return 0;
  // Both sides are told apart by mirroring alone: a positive x scale asks for -1, any other for 1.
  return sketch.transform().localScale().x > 0 ? -1 : 1;
}

void PhotoBot::Update(engine::Engine& engine) {
  reaction_.Update(engine);
  if (swipeFrame_ >= 0) {
    engine::Input& input = engine.Get<engine::Input>();
    // Calls 1 to 6 each move the pointer 30 pixels, 180 in all, and the seventh lifts it where the
    // last move ended. No decision is made while the pointer is down.
    if (++swipeFrame_ <= kSwipeFrames) {
      input.Push({engine::PointerPhase::Move, 0, swipeAt_ + engine::Vec2(swipeDir_ * kSwipeStep * float(swipeFrame_), 0)});
    } else {
      input.Push({engine::PointerPhase::Up, 0, swipeAt_ + engine::Vec2(swipeDir_ * kSwipeStep * kSwipeFrames, 0)});
      swipeFrame_ = -1;
    }
    return;
  }
  PaiZhaoManager* m = PaiZhaoManager::Instance();
  UIPaiZhao* page = PageOf();
  if (!m || !page || !page->isOpen() || reaction_.Waiting()) return;
  bool landed = true;
  const int shown = PhotosShown(*page, landed);
  const int facing = Facing(*m);
  if (wait_ != Wait::None) {
    ++waitFrames_;
    // A turn is over once he stands in a posture other than the one he left; 2 does not count, so
    // passing through mid-turn is not taken for arriving. A photo is over once one more is
    // visible.
    const bool done = wait_ == Wait::Turn ? facing != 2 && facing != waitFrom_ : shown > waitFrom_;
    // After 120 updates the bot stops waiting and decides afresh, so an act that had no effect
    // cannot hold it up for good.
    if (!done && waitFrames_ < 120) return;
    wait_ = Wait::None;
  }
  if (shown >= 3 || !landed || facing == 2) return;
  const int asked = Asked(*page, shown);
  if (asked == 2) return;
  if (asked == facing) {
    const engine::Vec2 aim = reaction_.AimError(engine);
    reaction_.Later(engine, [this, &engine, shown, aim] {
      auto at = engine::TapPointOf(engine, "Canvas/PaiZhao/Shutter");
      if (!at) return;
      // Beside the button the photo is not taken: the wait below runs out and the bot looks again.
      engine::QueueTap(engine, engine::ScreenPointOf(engine, "Canvas/PaiZhao/Shutter", aim).value_or(*at));
      ++photos_;
      wait_ = Wait::Photo, waitFrom_ = shown, waitFrames_ = 0;
    });
    return;
  }
  // The swipe goes one step towards the asked posture. From -1 to 1 takes two swipes to the right,
  // with a wait at 0 between them.
  const float dir = asked < facing ? -1.f : 1.f;
  reaction_.Later(engine, [this, &engine, dir, facing] {
    auto at = engine::ScreenCenterOf(engine, "Canvas/PaiZhao/Touch");
    if (!at) return;
    // Starts half the travel before the centre of the touch area: a swipe to the right runs from
    // 90 pixels left of it to 90 pixels right.
    swipeAt_ = *at - engine::Vec2(dir * kSwipeStep * kSwipeFrames * 0.5f, 0);
    swipeDir_ = dir;
    // This runs inside reaction_.Update(), at the top of Update(), so the first move follows the
    // press in the same call.
    swipeFrame_ = 0;
    engine::QueuePress(engine, swipeAt_);
    ++swipes_;
    // waitFrames_ starts to count only after the pointer is lifted, because Update() returns early
    // during the swipe.
    wait_ = Wait::Turn, waitFrom_ = facing, waitFrames_ = 0;
  });
}

std::string PhotoBot::Summary() const { return Tools::Join(photos_, " photos, ", swipes_, " swipes"); }

}  // namespace lockup
