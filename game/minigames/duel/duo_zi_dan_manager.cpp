/*
 * Runs the duel as a chain of timed steps: the current attackers throw, each object that flies
 * past is reported here, and once the wave is complete and a short delay is over, a tap sends back
 * one copy per attacker. A hit on an attacker then starts the next wave or wins, while a hit on
 * the defender loses. `canFanJi` opens the throw-back and `isEnd` closes a wave to further hits,
 * so these two flags decide which calls count. Waves switch by replacing `curAttackers`; the
 * level's own lists stay as they are.
 */
#include "game/minigames/duel/duo_zi_dan_manager.h"

#include <glm/geometric.hpp>

#include "engine/content/registry.h"
#include "engine/content/template.h"
#include "engine/render/camera.h"
#include "engine/tween/tween.h"
#include "game/base/res_center.h"
#include "game/base/tools.h"
#include "game/minigames/duel/attacker.h"
#include "game/minigames/duel/defender.h"
#include "game/minigames/duel/ui_duo_zi_dan.h"
#include "game/minigames/duel/weapon.h"
#include "game/screens/ui_manager.h"
#include "game/services/flurry.h"

namespace lockup {

namespace {
constexpr float kLaunchAhead = 0.7f;  // the thrown-back copy starts this far in front
constexpr float kLaunchUp = 1;        // and this high
}  // namespace

int DuoZiDanManager::RoundCount() const {
  if (!attackers2.empty()) return 3;
  if (!attackers1.empty()) return 2;
  return 1;
}

UIDuoZiDan* DuoZiDanManager::Page() const { return ScreenAs<UIDuoZiDan>(); }

void DuoZiDanManager::Prepare() {
  if (cam) {
    // Remembered before a fall can move the camera, so that Resume can put it back.
    camPos_ = cam->transform().position();
    camEuler_ = cam->transform().eulerAngles();
  }
  curAttackers = attackers;
  for (auto* wave : {&attackers1, &attackers2})
    for (auto& a : *wave)
      if (a) a->object().SetActive(false);
}

void DuoZiDanManager::Play() { StartAttacks(); }

void DuoZiDanManager::StartAttacks() {
  for (auto& a : curAttackers)
    if (a) a->StartAttack();
}

bool DuoZiDanManager::AllComplete() const {
  for (auto& a : curAttackers)
    if (a && !a->IsComplete()) return false;
  return true;
}

Weapon* DuoZiDanManager::CreateWeapon(WeaponType type) {
  const std::string path = WeaponResource(type);
  engine::SceneObject* o = ResCenter::InstantiateRes(path);
  if (!o) {
    engine::log::Error("DuoZiDanManager: no thrown object ", path);
    return nullptr;
  }
  Weapon* w = o->GetComponent<Weapon>();
  if (!w) {
    engine::log::Error("DuoZiDanManager: ", path, " has no Weapon");
    Tools::Destroy(o);
  }
  return w;
}

void DuoZiDanManager::FanJi() {
  Defender* d = defender.get();
  if (!canFanJi || !AllComplete() || !d || d->IsDead()) return;
  // Cleared before the delayed throw, so a second tap in the meantime throws nothing.
  canFanJi = false;
  d->Attack();
  if (UIDuoZiDan* page = Page()) page->HideHint();
  Invoke([this] { ThrowBack(); }, Weapon::GetAttackDelay(d->weaponType));
}

void DuoZiDanManager::ThrowBack() {
  Defender* d = defender.get();
  if (!d) return;
  d->HideWeapon();
  const engine::Vec3 from = d->object().transform().position();
  for (auto& a : curAttackers) {
    if (!a) continue;
    Weapon* w = CreateWeapon(d->weaponType);
    if (!w) continue;
    weapons.push_back(w);
    engine::Transform& t = w->object().transform();
    engine::Vec3 dir = a->object().transform().position() - from;
    // A zero vector cannot be normalized, so for an attacker at the defender's own spot the way
    // the defender faces is used instead.
    if (glm::length(dir) < 1e-4f) dir = d->object().transform().forward();
    t.SetRotation(engine::math::LookRotation(glm::normalize(dir)));
    // The start is built from the rotation set just above. With the defender at the origin and an
    // attacker at (0, 0, 10), the copy flies from (0, 1, 0.7) to (0, 1, 20.7), at 10 units a
    // second.
    t.SetPosition(from + t.forward() * kLaunchAhead + engine::math::kUp * kLaunchUp);
    engine::Tweens::Move(t, t.position() + t.forward() * kThrowBackDistance, kThrowBackTime)
        .SetEase(engine::Ease::Linear)
        .SetUpdate(engine::UpdateType::Fixed)
        .Bind(w->object());
    w->ShowTrail();
  }
}

// With several attackers this runs once for each object that flies past; only a call that finds
// the wave complete and the defender alive allows the throw-back, 0.5 s later.
void DuoZiDanManager::TryEnd() {
  if (canFanJi) return;
  if (UIDuoZiDan* page = Page()) page->ShowOmg();
  Defender* d = defender.get();
  if (AllComplete() && d && !d->IsDead()) {
    d->Ready();
    Invoke(
        [this] {
          canFanJi = true;
          if (UIDuoZiDan* page = Page()) page->ShowHint2();
        },
        kFanJiDelay);
  }
}

void DuoZiDanManager::GameWin() {
  // Several copies may hit in one wave; the first hit counts and the rest stop here until the next
  // wave clears the flag.
  if (isEnd) return;
  isEnd = true;
  ++roundCount;
  UIDuoZiDan* page = Page();
  const int rounds = RoundCount();
  auto show = [&](int cur) {
    if (!page) return;
    page->ShowPoint(cur, rounds);
    page->ShowNice();
  };
  // `roundCount` already includes this win. In a three-wave level wins 1 and 2 start the next list
  // after 1.5 s and win 3 reaches the last branch; in a two-wave level win 2 does, as the third
  // list is empty.
  if (roundCount == 1 && !attackers1.empty()) {
    show(1);
    Invoke([this] { StartWave(attackers1); }, kWaveDelay);
  } else if (roundCount == 2 && !attackers2.empty()) {
    show(2);
    Invoke([this] { StartWave(attackers2); }, kWaveDelay);
  } else {
    show(rounds);
    if (UIManager* ui = UIManager::Instance()) ui->ShowSuccessPS();
    Invoke([this] { Win(); }, kWaveDelay);
  }
}

void DuoZiDanManager::StartWave(const std::vector<engine::Ref<Attacker>>& next) {
  for (auto& a : curAttackers) {
    if (!a) continue;
    if (a->weapon) a->weapon->object().SetActive(false);
    a->object().SetActive(false);
  }
  curAttackers = next;
  for (auto& a : curAttackers)
    if (a) a->object().SetActive(true);
  StartAttacks();
  isEnd = false;
  if (defender) defender->Defend();
}

void DuoZiDanManager::GameLose() {
  if (isEnd) return;
  if (Global* g = Global::Instance()) Flurry::LogEvent("DuoZiDan", g->CurLevelName, killerName);
  isEnd = true;
  if (UIDuoZiDan* page = Page()) page->ShowUnluck();
  // He falls back towards the camera: it pulls back so the fall is seen.
  if (cam && loseView) {
    engine::Transform& t = cam->transform();
    engine::Tweens::Move(t, loseView->transform().position(), kLoseViewTime).SetEase(engine::Ease::OutQuad).Bind(cam->object());
    engine::Tweens::Rotate(t, loseView->transform().eulerAngles(), kLoseViewTime)
        .SetEase(engine::Ease::OutQuad)
        .Bind(cam->object());
  }
  Invoke(
      [this] {
        if (roundCount != 0)
          LoseWithSecondChance();
        else
          Lose();
      },
      kLoseDelay);
}

bool DuoZiDanManager::Resume() {
  canFanJi = false;
  isEnd = false;
  isSecondChance = true;
  if (cam) {
    // The camera's tweens are killed first, or one still running would move it away again.
    // `curAttackers` and `roundCount` are left alone, which is what makes StartAttacks replay the
    // same wave.
    engine::Tweens::Kill(&cam->transform());
    cam->transform().SetPosition(camPos_);
    cam->transform().SetEulerAngles(camEuler_);
  }
  if (UIDuoZiDan* page = Page()) page->ShowPoint(roundCount, RoundCount());
  StartAttacks();
  if (defender) defender->Revert();
  return false;
}

void DuoZiDanManager::OnDestroyed() {
  for (auto& w : weapons) Tools::DestroyGO(w.get());
  weapons.clear();
}

void DuoZiDanManager::Register(engine::TypeRegistry& registry) {
  // These names are the keys level assets use, and the duel's content check looks up several of
  // them as text, so a rename has to be made in all three places.
  registry.Register<DuoZiDanManager>()
      .Field("defender", &DuoZiDanManager::defender)
      .Field("attackers", &DuoZiDanManager::attackers)
      .Field("attackers1", &DuoZiDanManager::attackers1)
      .Field("attackers2", &DuoZiDanManager::attackers2)
      .Field("mingZhongYanWu", &DuoZiDanManager::mingZhongYanWu)
      .Field("cam", &DuoZiDanManager::cam)
      .Field("loseView", &DuoZiDanManager::loseView)
      .Field("curAttackers", &DuoZiDanManager::curAttackers)
      .Field("roundCount", &DuoZiDanManager::roundCount)
      .Field("canFanJi", &DuoZiDanManager::canFanJi)
      .Field("weapons", &DuoZiDanManager::weapons)
      .Field("isSecondChance", &DuoZiDanManager::isSecondChance)
      .Field("isEnd", &DuoZiDanManager::isEnd)
      .Field("killerName", &DuoZiDanManager::killerName)
      .Method("FanJi", &DuoZiDanManager::FanJi);
}

}  // namespace lockup
