/*
 * Runs the round by testing, in each frame the player aims, which inmates lie under the reticle.
 * Those inmates gain time, their progress goes to the screen, and CheckWin then counts the paid.
 * IsEnd is the gate: a win or a catch sets it at once, which stops Update, leaning and a second
 * result until Resume clears it. The screen is fetched in Play or Resume, and Update does nothing
 * without it.
 */
#include "game/minigames/money/zhao_yu_you_manager.h"

#include <glm/geometric.hpp>

#include "engine/content/registry.h"
#include "engine/render/camera.h"
#include "game/minigames/money/jing_cha_controller.h"
#include "game/minigames/money/player_ctrl.h"
#include "game/minigames/money/ui_zhao_yu_you.h"
#include "game/minigames/money/yu_you_ctrl.h"
#include "game/screens/ui_manager.h"
#include "game/services/phone.h"

namespace lockup {

engine::Vec3 ZhaoYuYouManager::PlayerPos() const {
  if (player && player->cameraTrans) return player->cameraTrans->transform().position();
  return player ? player->transform().position() : engine::Vec3(0);
}

void ZhaoYuYouManager::Prepare() { Phone::Init(); }

void ZhaoYuYouManager::Play() {
  uiZhaoYuYou = ScreenAs<UIZhaoYuYou>();
  IsStart = false;
  for (auto& j : jingChas)
    if (j) j->StartGame(false);
}

bool ZhaoYuYouManager::Resume() {
  uiZhaoYuYou = ScreenAs<UIZhaoYuYou>();
  // Inmates keep their payments and gathered time through a second chance, so the counter picks up
  // at yuYouCount.
  if (uiZhaoYuYou) uiZhaoYuYou->ShowPoint(yuYouCount, InmateCount());
  IsEnd = false;
  IsStart = false;
  if (player) player->Revert();
  for (auto& j : jingChas)
    if (j) j->StartGame(true);
  return false;
}

void ZhaoYuYouManager::Shen() {
  if (IsEnd) return;
  if (player) player->Shen();
  if (uiZhaoYuYou) uiZhaoYuYou->Shen();
}

void ZhaoYuYouManager::Suo() {
  if (IsEnd) return;
  if (player) player->Suo();
  if (uiZhaoYuYou) uiZhaoYuYou->Suo();
}

void ZhaoYuYouManager::MoveAim(engine::Vec2 screenPos) {
  if (uiZhaoYuYou) uiZhaoYuYou->MoveAim(screenPos);
}

bool ZhaoYuYouManager::IsInView(const YuYouCtrl& yuYou) const {
  if (!player || !player->mCam || !uiZhaoYuYou) return false;
  const engine::Camera& cam = *player->mCam;
  const engine::Vec3 inmate = cam.WorldToScreenPoint(yuYou.Center());
  const engine::Vec2 aim(uiZhaoYuYou->AimScreenPos());
  // YScale brings the pixel distance to reference units, so kInViewRadius means the same on each
  // screen size.
  const engine::Vec2 d = (engine::Vec2(inmate) - aim) * Phone::YScale;
  if (inmate.z > 0 && glm::dot(d, d) < kInViewRadius * kInViewRadius) return true;
  // Anywhere on his body: the reticle within the screen box of what is drawn of him.
  engine::Bounds body;
  if (!yuYou.BodyBounds(body)) return false;
  // The limits start inverted, so the first corner sets both.
  engine::Vec2 lo(1e9f), hi(-1e9f);
  for (int corner = 0; corner < 8; ++corner) {
    // The three bits of corner pick the signs of x, y and z: corner 5 is binary 101 and gives (1,
    // -1, 1).
    const engine::Vec3 p = body.center + body.extents * engine::Vec3(corner & 1 ? 1 : -1, corner & 2 ? 1 : -1,
                                                                     corner & 4 ? 1 : -1);
    const engine::Vec3 s = cam.WorldToScreenPoint(p);
    // A corner behind the camera has no usable screen position, so the whole box is refused.
    if (s.z <= 0) return false;
    lo = glm::min(lo, engine::Vec2(s));
    hi = glm::max(hi, engine::Vec2(s));
  }
  return aim.x >= lo.x && aim.x <= hi.x && aim.y >= lo.y && aim.y <= hi.y;
}

void ZhaoYuYouManager::Update() {
  if (IsEnd || !uiZhaoYuYou || !player) return;
  const bool aiming = player->IsAim();
  uiZhaoYuYou->TryShowAim(aiming);
  if (aiming) {
    // The ring is emptied first and refilled by an unpaid inmate in view, so it drops to zero when
    // the reticle leaves him although his time is kept. With two in view, the later one in yuYous
    // sets it.
    uiZhaoYuYou->SetAimProgress(0, nullptr);
    const float dt = engine().clock().deltaTime();
    for (auto& ref : yuYous) {
      YuYouCtrl* y = ref.get();
      if (!y || !y->object().activeInHierarchy()) continue;
      if (IsInView(*y)) {
        if (!y->isFinish) {
          y->AddProgress(dt);
          uiZhaoYuYou->SetAimProgress(y->Progress(), y);
        }
        y->Shen();
      } else {
        y->Suo();
      }
    }
    CheckWin();
  } else {
    for (auto& y : yuYous)
      if (y) y->Suo();
  }
}

void ZhaoYuYouManager::CheckWin() {
  if (IsEnd) return;
  // Counted afresh from Progress, so inmates already switched off still count. lastCount keeps the
  // counter from being redrawn when nothing changed.
  curCount = 0;
  for (auto& y : yuYous)
    if (y && y->Progress() >= 1) ++curCount;
  if (curCount != lastCount) {
    lastCount = curCount;
    if (uiZhaoYuYou) uiZhaoYuYou->ShowPoint(curCount, InmateCount());
  }
  if (lastCount == InmateCount()) {
    // Set before the delay, so an officer who sees the player during those seconds cannot turn the
    // win into a loss.
    IsEnd = true;
    if (UIManager* ui = UIManager::Instance()) ui->ShowSuccessPS();
    Invoke([this] { Win(); }, kWinDelay);
  }
}

void ZhaoYuYouManager::TryLose() {
  if (IsEnd || !player || !player->IsAim()) return;
  IsEnd = true;
  for (auto& j : jingChas)
    if (j) j->Finish();
  if (uiZhaoYuYou) uiZhaoYuYou->TryShowRedArea();
  Invoke(
      [this] {
        // Update stops once IsEnd is set, so curCount still holds the number paid at the moment of
        // the catch.
        if (curCount > 0)
          LoseWithSecondChance();
        else
          Lose();
      },
      kLoseDelay);
}

void ZhaoYuYouManager::Register(engine::TypeRegistry& registry) {
  registry.Register<ZhaoYuYouManager>()
      .Field("jingChas", &ZhaoYuYouManager::jingChas)
      .Field("yuYous", &ZhaoYuYouManager::yuYous)
      .Field("player", &ZhaoYuYouManager::player)
      .Field("IsEnd", &ZhaoYuYouManager::IsEnd)
      .Field("IsStart", &ZhaoYuYouManager::IsStart)
      .Field("yuYouCount", &ZhaoYuYouManager::yuYouCount);
}

}  // namespace lockup
