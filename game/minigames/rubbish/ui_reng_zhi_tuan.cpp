/*
 * Feeds the throw's screen from the manager: Init opens the row of dots and sets the starting
 * numbers, with zeros when no manager exists, and Close puts the dots away again. The dots belong
 * to UIManager and not to this screen, so each access looks them up afresh. ShowHint arms the drag
 * hint and HideHint ends it once.
 */
#include "game/minigames/rubbish/ui_reng_zhi_tuan.h"

#include "engine/content/registry.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/ui/text.h"
#include "game/base/tools.h"
#include "game/minigames/rubbish/aim_line_ctrl.h"
#include "game/minigames/rubbish/reng_ping_zi_manager.h"
#include "game/screens/ui_main.h"
#include "game/screens/ui_manager.h"

namespace lockup {

namespace {
// Null when there is no UIManager or its uiPoint is empty or of another type; callers test the
// result before use.
UIPoint* Points() {
  UIManager* ui = UIManager::Instance();
  return ui ? dynamic_cast<UIPoint*>(ui->uiPoint.get()) : nullptr;
}
}  // namespace

void UIRengZhiTuan::Init() {
  UIBase::Init();
  RengPingZiManager* m = RengPingZiManager::Instance();
  if (!aimLineCtrl) aimLineCtrl = object().GetComponentInChildren<AimLineCtrl>();
  if (aimLineCtrl) aimLineCtrl->Init();
  SetLaJiCount(m ? m->maxBallCount : 0);
  if (UIPoint* points = Points()) {
    points->Show();
    ShowPoint(m ? m->index : 0, m ? int(m->laJiTongs.size()) : 0);
  }
  ShowHint();
  for (auto& label : hintLabelArr)
    if (label) label->SetActive(false);
}

void UIRengZhiTuan::Close() {
  UIBase::Close();
  if (UIPoint* points = Points()) points->Close();
}

void UIRengZhiTuan::SetLaJiCount(int count) {
  if (laJiCount) laJiCount->SetText(Tools::Join("x", count));
}

void UIRengZhiTuan::ShowPoint(int cur, int max) {
  if (UIPoint* points = Points()) points->ShowPoint(cur, max);
}

void UIRengZhiTuan::ShowHint() {
  hasHide = false;
  pulse_.Show(hint.get());
}

void UIRengZhiTuan::HideHint() {
  // The flag lets only the first call after ShowHint reach pulse_.Hide, so repeated calls do not
  // start the hiding again.
  if (hasHide || !hint || !hint->activeSelf()) return;
  hasHide = true;
  pulse_.Hide(*this, hint.get());
}

void UIRengZhiTuan::ShowHintLabel() {
  // The draw below needs at least one label.
  if (hintLabelArr.empty()) return;
  const int i = engine().random().Range(0, int(hintLabelArr.size()));
  if (engine::SceneObject* label = hintLabelArr[size_t(i)].get()) minigame::PopBanner(*label, 0.6f, true);
}

void UIRengZhiTuan::Register(engine::TypeRegistry& registry) {
  registry.Register<UIRengZhiTuan>()
      .Inherits<UIBase>(registry)
      .Field("hintLabelArr", &UIRengZhiTuan::hintLabelArr)
      .Field("aimLineCtrl", &UIRengZhiTuan::aimLineCtrl)
      .Field("laJiCount", &UIRengZhiTuan::laJiCount)
      .Field("hint", &UIRengZhiTuan::hint)
      .Field("hasHide", &UIRengZhiTuan::hasHide)
      .Method("HideHint", &UIRengZhiTuan::HideHint);
}

}  // namespace lockup
