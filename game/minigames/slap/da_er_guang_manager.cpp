/*
 * Runs the slap fight as a chain of delayed calls. Da takes the press, grades the stopped needle
 * and schedules Exchange, which plays the player's slap; a hit leads back to Aim or on to Win, a
 * miss leads to AIDa, the opponent's slap, and from there to Aim or a loss. isDa stays false from
 * an accepted press until the next Aim or a restart, and isGameEnd, set in the middle of an
 * exchange, is read by the later callbacks. Restarting and resuming cancel the pending calls so
 * that no old turn carries on.
 */
#include "game/minigames/slap/da_er_guang_manager.h"

#include <cmath>

#include "engine/content/registry.h"
#include "engine/render/particle_system.h"
#include "engine/ui/image.h"
#include "game/minigames/slap/fan_ren_ctrl.h"
#include "game/minigames/slap/left_right_pointer.h"
#include "game/minigames/slap/ui_da_er_guang.h"
#include "game/screens/ui_manager.h"
#include "game/services/platform.h"

namespace lockup {

namespace {

struct Zones {
  float perfect, good;
};
// By attempt: the first, the second, the third and every later one.
constexpr Zones kZones[] = {{10, 30}, {12, 38}, {22, 56}};

constexpr float kSlapDelay = 0.4f;        // from the press to the swing
constexpr float kSuccessDelay = 1.5f;     // from the swing to the win's effect
constexpr float kTurnAfterHit = 3;        // from the swing to the next aim (or the win)
constexpr float kTurnAfterUnluck = 3.5f;  // from a missed swing to the opponent's slap
constexpr float kTurnAfterHitBack = 3;    // from the opponent's swing to the next aim (or the loss)

}  // namespace

// Both sides of the centre count alike. An angle of -11 is beyond 10 but within 30, so it is good
// on attempt 1, while on attempt 2 the perfect zone reaches 12 and it is perfect. Attempts below 1
// use the first row and those above 3 the last.
int DaErGuangManager::Grade(int times, float angle) {
  const Zones& z = kZones[std::clamp(times, 1, 3) - 1];
  const float a = std::fabs(angle);
  if (a <= z.perfect) return kPerfect;
  if (a <= z.good) return kGood;
  return kUnluck;
}

FanRenCtrl* DaErGuangManager::Player() const { return fanRens.size() > 0 ? fanRens[0].get() : nullptr; }
FanRenCtrl* DaErGuangManager::Opponent() const { return fanRens.size() > 1 ? fanRens[1].get() : nullptr; }

void DaErGuangManager::CheckLevel(std::vector<std::string>& problems) const {
  int prisoners = 0;
  for (const auto& f : fanRens) prisoners += f ? 1 : 0;
  if (fanRens.size() != 2 || prisoners != 2)
    problems.push_back("DaErGuangManager: fanRens: a fight needs 2 prisoners (FanRenCtrl), the level gives " +
                       std::to_string(prisoners));
  // The negated test also catches NaN, for which needlePeriod <= 0 would be false.
  if (!(needlePeriod > 0))
    problems.push_back("DaErGuangManager: needlePeriod: " + std::to_string(needlePeriod) +
                       " seconds; the needle needs a swing above 0");
}

void DaErGuangManager::Prepare() {
  NewGame();
  times = 0;
}

void DaErGuangManager::NewGame() {
  isDa = true;
  StopAllInvokes();
  if (FanRenCtrl* p = Player()) p->Init(true);
  if (FanRenCtrl* o = Opponent()) o->Init(false);
}

void DaErGuangManager::Play() {
  uiDaErGuang = ScreenAs<UIDaErGuang>();
  if (!uiDaErGuang) return;
  UpdateHP();
  if (uiDaErGuang->lrp) {
    uiDaErGuang->lrp->period = needlePeriod;
    uiDaErGuang->lrp->StartRun();
  }
}

void DaErGuangManager::Da() {
  if (!isDa) return;
  // Counted before the grading, because Grade expects the first attempt as 1.
  ++times;
  Platform::Vibrate(40, 10);
  isDa = false;
  float angle = 0;
  if (uiDaErGuang && uiDaErGuang->lrp) {
    uiDaErGuang->lrp->Stop();
    angle = uiDaErGuang->lrp->GetAngle();
  }
  const int atk = Grade(times, angle);
  if (uiDaErGuang) uiDaErGuang->ShowOmg(atk);
  Invoke([this, atk] { Exchange(atk); }, kSlapDelay);
}

void DaErGuangManager::Exchange(int atk) {
  FanRenCtrl* player = Player();
  FanRenCtrl* opponent = Opponent();
  if (!player || !opponent) return;
  // One draw goes to both prisoners so that the victim's reaction is timed for the very swing the
  // attacker makes.
  const float r = engine().random().Value();
  player->Da(atk, r);
  opponent->AIDa(atk, r);
  // With the grade as damage, a perfect and a good slap take 3 hit points to 0.
  if (opponent->hp <= 0) {
    isGameEnd = true;
    player->Win();
  }
  if (atk >= kGood) {
    player->SetContinue(true);
    opponent->SetContinue(true);
    // Counted from the swing, itself 0.4 s after the press: a winning press at 0 gives the effect
    // at 1.9 s and Win at 3.4 s.
    Invoke(
        [this] {
          if (!isGameEnd) return;
          if (UIManager* ui = UIManager::Instance()) ui->ShowSuccessPS();
        },
        kSuccessDelay);
    Invoke(
        [this] {
          if (isGameEnd)
            Win();
          else
            Aim();
        },
        kTurnAfterHit);
  } else {
    player->SetContinue(false);
    opponent->SetContinue(false);
    // A miss takes longer: the opponent swings 3.9 s after the press and the next aim comes at 6.9
    // s.
    Invoke([this] { AIDa(); }, kTurnAfterUnluck);
  }
}

void DaErGuangManager::AIDa() {
  FanRenCtrl* player = Player();
  FanRenCtrl* opponent = Opponent();
  if (!player || !opponent) return;
  const float r = engine().random().Value();
  // The opponent's slap is graded perfect each time, so 3 hit points go to 1 and then to -1; hence
  // the test for 0 or less.
  player->AIDa(kPerfect, r);
  opponent->Da(kPerfect, r);
  player->SetContinue(false);
  opponent->SetContinue(false);
  if (player->hp <= 0) {
    isGameEnd = true;
    opponent->Win();
  }
  Invoke(
      [this] {
        if (!isGameEnd) return Aim();
        FanRenCtrl* o = Opponent();
        if (o && o->hp < 3)
          LoseWithSecondChance();
        else
          Lose();
      },
      kTurnAfterHitBack);
}

void DaErGuangManager::Aim() {
  isDa = true;
  if (!uiDaErGuang) return;
  if (uiDaErGuang->zhiZhen) uiDaErGuang->zhiZhen->SetActive(true);
  if (uiDaErGuang->lrp) uiDaErGuang->lrp->StartRun();
}

void DaErGuangManager::UpdateHP() {
  if (!uiDaErGuang) return;
  if (FanRenCtrl* p = Player()) UpdateHPIcon(uiDaErGuang->xue1, p->hp, uiDaErGuang->bloodPs1);
  if (FanRenCtrl* o = Opponent()) UpdateHPIcon(uiDaErGuang->xue2, o->hp, uiDaErGuang->bloodPs2);
  // While a slap is under way the needle is hidden; Aim shows it again.
  if (!isDa) {
    if (uiDaErGuang->zhiZhen) uiDaErGuang->zhiZhen->SetActive(false);
    uiDaErGuang->SetBiaoPan(times);
  }
}

void DaErGuangManager::UpdateHPIcon(const std::vector<engine::Ref<engine::Image>>& xue, int hp,
                                    const std::vector<engine::Ref<engine::ParticleSystem>>& ps) {
  UIManager* ui = UIManager::Instance();
  // With hp 1, heart 0 is full and hearts 1 and 2 are empty. A burst plays just when its object is
  // still inactive, so later updates do not replay it.
  for (int i = 0; i < 3; ++i) {
    const char* name = i < hp ? "Demo_xueliang1" : "Demo_xueliang2";
    if (size_t(i) < xue.size() && xue[size_t(i)]) {
      engine::Image& heart = *xue[size_t(i)];
      heart.sprite = ui ? ui->GetAtlasSprite(name) : engine::Sprite::Find(engine().Get<engine::Resources>(), name);
    }
    if (i >= hp && size_t(i) < ps.size() && ps[size_t(i)] && !ps[size_t(i)]->object().activeSelf()) {
      ps[size_t(i)]->object().SetActive(true);
      ps[size_t(i)]->Play(true);
    }
  }
}

bool DaErGuangManager::Resume() {
  isDa = true;
  isGameEnd = false;
  StopAllInvokes();
  FanRenCtrl* player = Player();
  FanRenCtrl* opponent = Opponent();
  if (player) player->Revert(true);
  if (opponent) opponent->Revert(false);
  // The zones start narrow again, as on the first attempt.
  times = 0;
  if (!uiDaErGuang) return false;
  if (player) UpdateHPIcon(uiDaErGuang->xue1, player->hp, uiDaErGuang->bloodPs1);
  // The opponent's wounds stay: its blood marks show again, without bursting again.
  if (opponent)
    for (int i = std::max(opponent->hp, 0); i < 3 && size_t(i) < uiDaErGuang->bloodPs2.size(); ++i)
      if (auto& ps = uiDaErGuang->bloodPs2[size_t(i)]) ps->object().SetActive(true);
  if (uiDaErGuang->lrp) uiDaErGuang->lrp->StartRun();
  return false;
}

void DaErGuangManager::Register(engine::TypeRegistry& registry) {
  registry.Register<DaErGuangManager>()
      .Field("fanRens", &DaErGuangManager::fanRens)
      .Field("uiDaErGuang", &DaErGuangManager::uiDaErGuang)
      .Field("isGameEnd", &DaErGuangManager::isGameEnd)
      .Field("times", &DaErGuangManager::times)
      .Field("isDa", &DaErGuangManager::isDa)
      .Field("needlePeriod", &DaErGuangManager::needlePeriod)
      .Method("Da", &DaErGuangManager::Da);
}

}  // namespace lockup
