/*
 * Runs the hint, the tutorial hand and the success banner of the matching screen. Init hides the
 * banner and calls ShowHint, which starts the pulse and, on the tutorial level, the looping hand.
 * HideHint later stops both, with hasHide shared between the two.
 */
#include "game/minigames/lines/ui_lian_xian.h"

#include "engine/content/registry.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_fields.h"
#include "game/base/tween_extension.h"
#include "game/flow/global.h"
#include "game/minigames/mini_game.h"
#include "game/services/prefs_manager.h"

namespace lockup {

void UILianXian::Init() {
  UIBase::Init();
  if (nice) nice->SetActive(false);
  ShowHint();
}

bool UILianXian::IsTutorial() {
  Global* g = Global::Instance();
  PrefsManager* prefs = PrefsManager::Instance();
  return g && prefs && prefs->CurLevel() == g->firstLianXian;
}

void UILianXian::ShowHint() {
  hasHide = false;
  if (hint) minigame::PulseHint(*hint, hintPulse_);
  // Stops an earlier hand movement first, so that a second call does not leave two tweens moving
  // the same hand, and none runs on without the tutorial.
  handMove_.Kill();
  const bool tutorial = IsTutorial();
  if (line) line->SetActive(tutorial);
  if (!tutorial || !hand) return;
  handMove_ = TweenExtension::DOAnchorPosNew(*hand, kHandFrom, kHandTo, kHandTime)
                  .SetEase(engine::Ease::InOutSine)
                  .SetLoops(-1, engine::LoopType::Restart)
                  .Bind(hand->object(), engine::LinkBehaviour::KillOnDisable);
}

void UILianXian::HideHint() {
  if (hasHide || !hint || !hint->activeSelf()) return;
  // Set at once and not in the delayed call, so that further calls within the half second schedule
  // nothing more. ShowHint clears it again.
  hasHide = true;
  Invoke(
      [this] {
        minigame::PutAwayHint(hint.get(), hintPulse_);
        handMove_.Kill();
        if (line) line->SetActive(false);
      },
      0.5f);
}

void UILianXian::ShowNice() {
  if (nice) minigame::PopBanner(*nice, 0.6f, true);
}

void UILianXian::Register(engine::TypeRegistry& registry) {
  registry.Register<UILianXian>()
      .Inherits<UIBase>(registry)
      .Field("nice", &UILianXian::nice)
      .Field("hint", &UILianXian::hint)
      .Field("line", &UILianXian::line)
      .Field("hand", &UILianXian::hand)
      .Field("hasHide", &UILianXian::hasHide)
      .Method("HideHint", &UILianXian::HideHint);
}

}  // namespace lockup
