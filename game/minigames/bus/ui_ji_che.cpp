/*
 * Runs the bus-loading screen: opening it hides the banners, shows the checkpoint row with one
 * point per bus and starts the pulsing hint. The row belongs to UIManager and the bus count to
 * JiCheManager, so both are looked up at each use and may be absent. Because the row is a separate
 * page, Close has to close it too.
 */
#include "game/minigames/bus/ui_ji_che.h"

#include "engine/content/registry.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/base/tools.h"
#include "game/minigames/bus/ji_che_manager.h"
#include "game/screens/ui_main.h"
#include "game/screens/ui_manager.h"

namespace lockup {

namespace {
// Null when there is no UIManager or its page is not a UIPoint, so each caller tests the result
// first.
UIPoint* Points() {
  UIManager* ui = UIManager::Instance();
  return ui ? dynamic_cast<UIPoint*>(ui->uiPoint.get()) : nullptr;
}
int BusCount() {
  JiCheManager* m = JiCheManager::Instance();
  return m ? int(m->qiuChes.size()) : 0;
}
}  // namespace

void UIJiChe::Init() {
  UIBase::Init();
  for (engine::Image* banner : {amazing.get(), good.get(), perfect.get()})
    if (banner) banner->object().SetActive(false);
  if (UIPoint* points = Points()) {
    points->Show();
    points->ShowPoint(0, BusCount());
  }
  ShowHint();
}

void UIJiChe::Close() {
  UIBase::Close();
  if (UIPoint* points = Points()) points->Close();
}

void UIJiChe::ShowPoint(int cur, int max) {
  if (UIPoint* points = Points()) points->ShowPoint(cur, max);
}

void UIJiChe::ShowHint() {
  hasHide = false;
  pulse_.Show(hint.get());
}

// hasHide lets the hint be hidden once per showing; later calls return at once until ShowHint()
// clears it.
void UIJiChe::HideHint() {
  if (hasHide || !hint || !hint->activeSelf()) return;
  hasHide = true;
  pulse_.Hide(*this, hint.get());
}

// Tested from the highest threshold down, as a large count meets the lower ones too: 50 fails 54,
// meets 49 and gives amazing.
engine::Image* UIJiChe::BannerFor(int peopleCount) const {
  if (peopleCount >= kPerfect) return perfect.get();
  if (peopleCount >= kAmazing) return amazing.get();
  if (peopleCount >= kGood) return good.get();
  return nullptr;
}

// Unlike the overload without arguments, this one pops a banner and leaves the hold hint alone.
// Below kGood it does nothing.
void UIJiChe::ShowHint(int peopleCount) {
  if (engine::Image* banner = BannerFor(peopleCount)) minigame::PopBanner(banner->object(), 0.8f, true);
}

void UIJiChe::ShowCount(int inBus, int capacity, int inYard) {
  if (onBoard) onBoard->SetText(Tools::Join(inBus, " / ", capacity));
  if (waiting) waiting->SetText(Tools::Join(inYard, " LEFT"));
}

void UIJiChe::Register(engine::TypeRegistry& registry) {
  registry.Register<UIJiChe>()
      .Inherits<UIBase>(registry)
      .Field("amazing", &UIJiChe::amazing)
      .Field("good", &UIJiChe::good)
      .Field("perfect", &UIJiChe::perfect)
      .Field("hint", &UIJiChe::hint)
      .Field("hasHide", &UIJiChe::hasHide)
      .Field("onBoard", &UIJiChe::onBoard)
      .Field("waiting", &UIJiChe::waiting)
      .Method("HideHint", &UIJiChe::HideHint);
}

}  // namespace lockup
