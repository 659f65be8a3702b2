/*
 * Draws the state of a darts game on its screen and keeps almost none of its own. Init puts the
 * page in its starting state, reading the dart count and target from the game's manager, and the
 * setters then refresh the score, icons, marker and rim numbers. Parts the page lacks are skipped,
 * so an incomplete page still works. The tap hint can be hidden once per showing, which hasHide
 * tracks.
 */
#include "game/minigames/darts/ui_reng_fei_biao.h"

#include <string>

#include "engine/content/registry.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/base/tools.h"
#include "game/minigames/darts/fei_biao_pan.h"
#include "game/minigames/darts/reng_fei_biao_manager.h"
#include "game/screens/ui_manager.h"

namespace lockup {

void UIRengFeiBiao::Init() {
  UIBase::Init();
  RengFeiBiaoManager* m = RengFeiBiaoManager::Instance();
  const int max = m ? m->maxFeiBiaoCount : 0;
  SetScore(0);
  // Count equal to maximum lights all the icons.
  SetFeiBiaoCount(max, max);
  ShowHint();
  for (engine::Image* banner : {amazing.get(), good.get(), perfect.get()})
    if (banner) banner->object().SetActive(false);
  if (addScore) addScore->object().SetActive(false);
  // Bounded by the 20 segments of the ring as well as by the labels the page has.
  for (size_t i = 0; i < numbers.size() && i < 20; ++i)
    if (numbers[i]) numbers[i]->SetText(std::to_string(FeiBiaoPan::kRing[i]));
}

void UIRengFeiBiao::SetScore(int score) {
  RengFeiBiaoManager* m = RengFeiBiaoManager::Instance();
  // With no game running the target reads as 0.
  if (curScore) curScore->SetText(Tools::Join(score, "/", m ? m->targetScore : 0));
}

void UIRengFeiBiao::SetFeiBiaoCount(int count, int max) {
  UIManager* ui = UIManager::Instance();
  // The maximum decides how many icons show and the count how many of those are lit, so they go
  // out from the right: 4 of 5 gives four lit and one dark.
  for (size_t i = 0; i < feiBiaos.size(); ++i) {
    engine::Image* icon = feiBiaos[i].get();
    if (!icon) continue;
    icon->object().SetActive(int(i) < max);
    const char* name = int(i) < count ? "darts_1" : "darts_0";
    icon->sprite = ui ? ui->GetAtlasSprite(name) : engine::Sprite::Find(engine().Get<engine::Resources>(), name);
  }
}

void UIRengFeiBiao::ShowHint() {
  // Cleared so that HideHint works again for this showing.
  hasHide = false;
  pulse_.Show(hint.get());
}

void UIRengFeiBiao::HideHint() {
  // Later calls fall through here, so the hiding is not started twice.
  if (hasHide || !hint || !hint->activeSelf()) return;
  hasHide = true;
  pulse_.Hide(*this, hint.get());
}

engine::Image* UIRengFeiBiao::BannerFor(int score) const {
  // Tested from the highest down, so the first match is the best banner: 60 gives amazing, 45
  // perfect, 25 good and 19 none.
  if (score >= 50) return amazing.get();
  if (score >= 30) return perfect.get();
  if (score >= 20) return good.get();
  return nullptr;
}

void UIRengFeiBiao::ShowHint(int score) {
  if (engine::Image* banner = BannerFor(score)) minigame::PopBanner(banner->object(), 0.6f, true);
}

void UIRengFeiBiao::ShowAddScore(int add, engine::Vec2 pos) {
  if (!addScore) return;
  addScore->SetText(Tools::Join("+", add));
  if (auto* rect = addScore->object().GetComponent<engine::RectTransform>()) rect->SetAnchoredPosition(pos);
  minigame::PopBanner(addScore->object(), 0.6f, false);
}

void UIRengFeiBiao::SetAimPos(engine::Vec2 pos) {
  if (aim) aim->SetAnchoredPosition(pos);
}

void UIRengFeiBiao::SetNumberPos(int segment, engine::Vec2 pos) {
  // The negative test must come before the cast, which would turn -1 into a huge index.
  if (segment < 0 || size_t(segment) >= numbers.size() || !numbers[size_t(segment)]) return;
  if (auto* rect = numbers[size_t(segment)]->object().GetComponent<engine::RectTransform>()) rect->SetAnchoredPosition(pos);
}

void UIRengFeiBiao::Register(engine::TypeRegistry& registry) {
  registry.Register<UIRengFeiBiao>()
      .Inherits<UIBase>(registry)
      .Field("amazing", &UIRengFeiBiao::amazing)
      .Field("good", &UIRengFeiBiao::good)
      .Field("perfect", &UIRengFeiBiao::perfect)
      .Field("feiBiaos", &UIRengFeiBiao::feiBiaos)
      .Field("aim", &UIRengFeiBiao::aim)
      .Field("curScore", &UIRengFeiBiao::curScore)
      .Field("addScore", &UIRengFeiBiao::addScore)
      .Field("hint", &UIRengFeiBiao::hint)
      .Field("hasHide", &UIRengFeiBiao::hasHide)
      .Field("numbers", &UIRengFeiBiao::numbers)
      .Method("HideHint", &UIRengFeiBiao::HideHint);
}

}  // namespace lockup
