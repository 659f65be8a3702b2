/*
 * Runs a round of darts. Prepare sets the scale and lays out the spares, Play shows the dart
 * count, and LateUpdate keeps the aim marker and the numbers over the board. Shoot settles a throw
 * at once in feiBiaoCount, score and isGameEnd, then shows it through timers: the score at 0.7 s,
 * the hint at 1 s, the round's end at 1.7 s. Resume reopens a lost round with one dart and the
 * score kept.
 */
#include "game/minigames/darts/reng_fei_biao_manager.h"

#include <algorithm>

#include "engine/content/registry.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "game/minigames/darts/fei_biao.h"
#include "game/minigames/darts/fei_biao_pan.h"
#include "game/minigames/darts/fei_biao_shou.h"
#include "game/minigames/darts/ui_reng_fei_biao.h"
#include "game/services/audio_manager.h"
#include "game/services/phone.h"
#include "game/services/platform.h"

namespace lockup {

UIRengFeiBiao* RengFeiBiaoManager::Page() const { return ScreenAs<UIRengFeiBiao>(); }

void RengFeiBiaoManager::CheckLevel(std::vector<std::string>& problems) const {
  // Checking goes on after a problem, so one call can name several; each message starts with the
  // object's path.
  const std::string at = object().transform().Path() + ": RengFeiBiaoManager: ";
  if (!feiBiaoPan) problems.push_back(at + "feiBiaoPan: no board (FeiBiaoPan)");
  else if (!feiBiaoPan->center) problems.push_back(at + "feiBiaoPan: the board has no centre (FeiBiaoPan.center)");
  if (!feiBiaoShou) problems.push_back(at + "feiBiaoShou: no throwing hand (FeiBiaoShou)");
  if (!feiBiao) problems.push_back(at + "feiBiao: no dart template");
  if (targetScore <= 0) problems.push_back(at + "targetScore: no target score to reach (" + std::to_string(targetScore) + ")");
  if (maxFeiBiaoCount <= 0) problems.push_back(at + "maxFeiBiaoCount: no darts to throw (" + std::to_string(maxFeiBiaoCount) + ")");
}

void RengFeiBiaoManager::Prepare() {
  Phone::Init();
  // LateUpdate and Shoot multiply camera pixels by this to place things on the page, so it has to
  // be set before they run.
  scale = std::max(Phone::XScale, Phone::YScale);
  LayOutSpareDarts();
}

void RengFeiBiaoManager::LayOutSpareDarts() {
  displayFeiBiaos.clear();
  if (!feiBiao || !feiBiaoHe) return;
  const engine::Transform& box = feiBiaoHe->transform();
  // One dart fewer than the round has, as the first is already in the hand: 5 darts give 4 spares,
  // at 0.255, 0.085, -0.085 and -0.255 along the box's right axis.
  for (int i = 0; i <= maxFeiBiaoCount - 2; ++i) {
    const engine::Vec3 at = box.position() + (1.5f - float(i)) * 0.17f * box.right() - engine::Vec3(0, 0.2f, 0);
    engine::SceneObject* dart = engine::Instantiate(scene(), *feiBiao, at,
                                                    engine::math::LookRotation(-engine::math::kUp, engine::math::kForward),
                                                    &transform());
    if (dart) displayFeiBiaos.emplace_back(dart);
  }
}

void RengFeiBiaoManager::Play() {
  if (UIRengFeiBiao* page = Page()) page->SetFeiBiaoCount(maxFeiBiaoCount - feiBiaoCount, maxFeiBiaoCount);
}

void RengFeiBiaoManager::LateUpdate() {
  UIRengFeiBiao* page = Page();
  if (!page || !page->isOpen() || !cam || !feiBiaoPan) return;
  page->SetAimPos(engine::Vec2(cam->WorldToScreenPoint(feiBiaoPan->AimPoint())) * scale);
  for (int k = 0; k < 20; ++k)
    page->SetNumberPos(k, engine::Vec2(cam->WorldToScreenPoint(feiBiaoPan->SegmentPoint(k, kNumberRing))) * scale);
}

void RengFeiBiaoManager::Shoot() {
  // The refusals come before any change, so a tap while the hand is still drawing back costs no
  // dart.
  if (!HasNext() || !feiBiaoShou || !feiBiaoShou->CanShoot() || isGameEnd || !feiBiaoPan || !feiBiao) return;
  Platform::Vibrate(40, 15);
  // Counted before the hand's Shoot, which asks HasNext whether to fetch another dart.
  ++feiBiaoCount;
  engine::Transform& from = feiBiaoShou->point ? feiBiaoShou->point->transform() : feiBiaoShou->transform();
  engine::SceneObject* dart = engine::Instantiate(scene(), *feiBiao, from.position(), from.rotation(), &transform());
  lastFeiBiao = dart ? dart->GetComponent<FeiBiao>() : nullptr;
  feiBiaoShou->Shoot();
  UIRengFeiBiao* page = Page();
  if (page) page->SetFeiBiaoCount(maxFeiBiaoCount - feiBiaoCount, maxFeiBiaoCount);
  // The spare that moves to the hand: with 5 darts the first throw gives 3, the last in the list,
  // and the fourth gives 0. The fifth has none to take.
  const int spare = maxFeiBiaoCount - feiBiaoCount - 1;
  if (HasNext() && spare >= 0 && size_t(spare) < displayFeiBiaos.size() && displayFeiBiaos[size_t(spare)])
    displayFeiBiaos[size_t(spare)]->SetActive(false);

  // Points are taken at the tap, as the aim point wanders on while the dart flies. The aim below
  // is read in the same call, so the dart lands on the spot that was scored.
  const int a = feiBiaoPan->GetScore();
  score += a;
  throws_.push_back(a);
  Invoke(
      [a] {
        if (RengFeiBiaoManager* m = Instance())
          if (UIRengFeiBiao* p = m->Page()) p->ShowHint(a);
      },
      1);
  const engine::Vec3 aim = feiBiaoPan->AimPoint();
  // This is the curve's control point, not a point it passes through: raised by 0.5, it lifts the
  // middle of the flight by 0.25 over the straight line.
  const engine::Vec3 mid = (from.position() + aim) * 0.5f + engine::Vec3(0, 0.5f, 0);
  if (lastFeiBiao) lastFeiBiao->StartFly(mid, aim);
  Invoke(
      [this, a, aim] {
        if (UIRengFeiBiao* p = Page())
          p->ShowAddScore(a, cam ? engine::Vec2(cam->WorldToScreenPoint(aim)) * scale : engine::Vec2(0));
      },
      0.7f);
  if (score < targetScore) {
    Invoke([this] { UpdataScore(); }, 0.7f);
    if (!HasNext()) {
      // Set now and not with the delayed ending, so that no further throw starts in the 1.7 s
      // between.
      isGameEnd = true;
      Invoke([this] { LoseWithSecondChance(); }, 1.7f);
    }
  } else {
    isGameEnd = true;
    Invoke(
        [this] {
          AudioManager::PlayAudio("UI_success");
          feiBiaoPan->ShowWinEffect();
          UpdataScore();
        },
        0.7f);
    Invoke([this] { Win(); }, 1.7f);
  }
  // The dart flies on by itself as a child of this object; the manager needs no hold on it after
  // the launch.
  lastFeiBiao = nullptr;
}

void RengFeiBiaoManager::UpdataScore() {
  if (UIRengFeiBiao* page = Page()) page->SetScore(score);
}

bool RengFeiBiaoManager::Resume() {
  isGameEnd = false;
  // The count restarts against a limit of one, so HasNext allows a single throw, and that throw
  // adds to the old score.
  feiBiaoCount = 0;
  maxFeiBiaoCount = 1;
  if (UIRengFeiBiao* page = Page()) page->SetFeiBiaoCount(maxFeiBiaoCount, maxFeiBiaoCount);
  UpdataScore();
  // The last dart left the hand forward and unable to shoot; without this the extra dart could not
  // be thrown.
  if (feiBiaoShou) feiBiaoShou->Revert();
  return false;
}

void RengFeiBiaoManager::Register(engine::TypeRegistry& registry) {
  registry.Register<RengFeiBiaoManager>()
      .Field("feiBiaoPan", &RengFeiBiaoManager::feiBiaoPan)
      .Field("feiBiaoShou", &RengFeiBiaoManager::feiBiaoShou)
      .Field("feiBiao", &RengFeiBiaoManager::feiBiao)
      .Field("feiBiaoHe", &RengFeiBiaoManager::feiBiaoHe)
      .Field("maxFeiBiaoCount", &RengFeiBiaoManager::maxFeiBiaoCount)
      .Field("targetScore", &RengFeiBiaoManager::targetScore)
      .Field("cam", &RengFeiBiaoManager::cam)
      .Field("score", &RengFeiBiaoManager::score)
      .Field("feiBiaoCount", &RengFeiBiaoManager::feiBiaoCount)
      .Field("isGameEnd", &RengFeiBiaoManager::isGameEnd)
      .Method("Shoot", &RengFeiBiaoManager::Shoot);
}

}  // namespace lockup
