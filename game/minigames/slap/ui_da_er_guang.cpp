/*
 * Drives the slap fight's screen: Init puts it in its opening state, and later calls change the
 * dial's sprite, pop a grade banner or put the hint away. ShowHint and HideHint share one tween
 * member for the hint's pulse, and hasHide makes repeated hides harmless until the hint is shown
 * again. Widgets that are not set are skipped.
 */
#include "game/minigames/slap/ui_da_er_guang.h"

#include <algorithm>

#include "engine/content/registry.h"
#include "engine/render/particle_system.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_fields.h"
#include "game/base/tween_extension.h"
#include "game/minigames/mini_game.h"
#include "game/minigames/slap/left_right_pointer.h"

namespace lockup {

void UIDaErGuang::Init() {
  UIBase::Init();
  if (zhiZhen) zhiZhen->SetActive(true);
  for (engine::Image* banner : {unluck.get(), good.get(), perfect.get()})
    if (banner) banner->object().SetActive(false);
  ShowHint();
  SetBiaoPan(0);
  for (auto* side : {&bloodPs1, &bloodPs2})
    for (auto& ps : *side)
      if (ps) ps->object().SetActive(false);
}

void UIDaErGuang::SetBiaoPan(int index) {
  if (!biaoPanImage || biaoPanArr.empty()) return;
  const int last = int(biaoPanArr.size()) - 1;
  // The index is clamped, so with three sprites an index of 5 shows the last one and -1 the first.
  // The empty check above keeps the upper limit from falling to -1.
  biaoPanImage->sprite = biaoPanArr[size_t(std::clamp(index, 0, last))];
}

void UIDaErGuang::ShowHint() {
  hasHide = false;
  if (hint) minigame::PulseHint(*hint, hintPulse_);
}

void UIDaErGuang::HideHint() {
  if (hasHide) return;
  // Set now and not when the delay ends, so further calls within the half second do not queue a
  // second put-away.
  hasHide = true;
  Invoke(
      [this] { minigame::PutAwayHint(hint.get(), hintPulse_); },
      0.5f);
}

void UIDaErGuang::ShowOmg(int atk) {
  // Grades outside 0 to 2 still find a banner: anything below 1 counts as unluck, anything above 1
  // as perfect.
  engine::Image* banner = atk <= 0 ? unluck.get() : atk == 1 ? good.get() : perfect.get();
  if (!banner) return;
  minigame::PopBanner(banner->object(), 0.6f, atk >= 1);
}

void UIDaErGuang::Register(engine::TypeRegistry& registry) {
  registry.Register<UIDaErGuang>()
      .Inherits<UIBase>(registry)
      .Field("xue1", &UIDaErGuang::xue1)
      .Field("xue2", &UIDaErGuang::xue2)
      .Field("lrp", &UIDaErGuang::lrp)
      .Field("zhiZhen", &UIDaErGuang::zhiZhen)
      .Field("hint", &UIDaErGuang::hint)
      .Field("unluck", &UIDaErGuang::unluck)
      .Field("good", &UIDaErGuang::good)
      .Field("perfect", &UIDaErGuang::perfect)
      .Field("biaoPanImage", &UIDaErGuang::biaoPanImage)
      .Field("biaoPanArr", &UIDaErGuang::biaoPanArr)
      .Field("bloodPs1", &UIDaErGuang::bloodPs1)
      .Field("bloodPs2", &UIDaErGuang::bloodPs2)
      .Field("hasHide", &UIDaErGuang::hasHide)
      .Method("HideHint", &UIDaErGuang::HideHint);
}

}  // namespace lockup
