/*
 * Shows the feedback of the police search: the progress ring and found mark, the red overlay, the
 * press hint and, through the separate UIPoint page, the count of officers found. Init puts these
 * back to their starting state, and later calls change one part at a time. The overlay's timing
 * rests on lastShowTime, which TryShowRedArea stamps as it starts the fade and TryRevertRedArea
 * reads to decide whether the overlay may come back.
 */
#include "game/minigames/police/ui_zhao_jing_cha.h"

#include "engine/content/registry.h"
#include "engine/ui/image.h"
#include "game/base/tween_extension.h"
#include "game/minigames/police/zhao_jing_cha_manager.h"
#include "game/screens/ui_main.h"
#include "game/screens/ui_manager.h"

namespace lockup {

namespace {
UIPoint* Points() {
  UIManager* ui = UIManager::Instance();
  return ui ? dynamic_cast<UIPoint*>(ui->uiPoint.get()) : nullptr;
}
int OfficerCount() {
  ZhaoJingChaManager* m = ZhaoJingChaManager::Instance();
  return m ? int(m->jingChas.size()) : 0;
}
}  // namespace

void UIZhaoJingCha::Init() {
  UIBase::Init();
  tweener.Kill();
  if (redArea) redArea->object().SetActive(false);
  if (aim) aim->SetActive(false);
  if (green) green->SetActive(false);
  // Ten seconds back lies beyond kRedKeepTime, so TryRevertRedArea brings nothing back before the
  // first warning.
  lastShowTime = engine().clock().time() - 10;
  if (aimProgress) aimProgress->fillAmount = 0;
  if (OfficerCount() > 1)
    if (UIPoint* points = Points()) {
      points->Show();
      points->ShowPoint(0, OfficerCount());
    }
  ShowHint();
}

void UIZhaoJingCha::Close() {
  UIBase::Close();
  if (UIPoint* points = Points()) points->Close();
}

void UIZhaoJingCha::ShowPoint(int cur, int max) {
  if (max <= 1) return;
  if (UIPoint* points = Points()) points->ShowPoint(cur, max);
}

void UIZhaoJingCha::TryShowAim(bool flag) {
  if (aim) aim->SetActive(flag);
}

// The ring fills from 0 to 1, so 0.4 covers two fifths of it. Past 1 it empties and the found mark
// takes over; exactly 1 is still a full ring without the mark.
void UIZhaoJingCha::SetAimProgress(float progress) {
  if (aimProgress) aimProgress->fillAmount = progress > 1 ? 0 : progress;
  if (green) green->SetActive(progress > 1);
}

void UIZhaoJingCha::TryShowRedArea() {
  lastShowTime = engine().clock().time();
  tweener.Kill();
  if (!redArea) return;
  redArea->object().SetActive(true);
  tweener = TweenExtension::DoAlpha(*redArea, 0, 1, kRedFadeTime);
  tweener.SetEase(engine::Ease::Linear);
}

// Time runs from the start of the last warning: 1 second in, the overlay is switched back on; 3
// seconds in, it is left alone. The fade is not restarted.
void UIZhaoJingCha::TryRevertRedArea() {
  if (redArea && engine().clock().time() - lastShowTime < kRedKeepTime) redArea->object().SetActive(true);
}

void UIZhaoJingCha::HideRedArea() {
  if (redArea) redArea->object().SetActive(false);
}

bool UIZhaoJingCha::RedAreaShown() const { return redArea && redArea->object().activeInHierarchy(); }

void UIZhaoJingCha::ShowHint() {
  if (hint) minigame::PulseHint(*hint, hintPulse_);
}

void UIZhaoJingCha::HideHint() {
  if (hint && hint->activeSelf()) minigame::PutAwayHint(hint.get(), hintPulse_);
}

void UIZhaoJingCha::Register(engine::TypeRegistry& registry) {
  registry.Register<UIZhaoJingCha>()
      .Inherits<UIBase>(registry)
      .Field("aim", &UIZhaoJingCha::aim)
      .Field("green", &UIZhaoJingCha::green)
      .Field("aimProgress", &UIZhaoJingCha::aimProgress)
      .Field("redArea", &UIZhaoJingCha::redArea)
      .Field("hint", &UIZhaoJingCha::hint)
      .Field("lastShowTime", &UIZhaoJingCha::lastShowTime);
}

}  // namespace lockup
