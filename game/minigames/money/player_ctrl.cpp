/*
 * Leans the player's view out and back and flies one money bundle to an inmate. Shen starts the
 * lean and the aim delay, Suo ends it, and Revert forces the resting pose at once; all three share
 * isShen, which IsAim reads. ShootMoney fixes the arc's three points, Update moves the bundle
 * along them, and HideCash ends the flight.
 */
#include "game/minigames/money/player_ctrl.h"

#include <glm/common.hpp>

#include "engine/anim/animator.h"
#include "engine/content/registry.h"
#include "engine/render/camera.h"
#include "game/minigames/money/ui_zhao_yu_you.h"
#include "game/minigames/money/yu_you_ctrl.h"
#include "game/minigames/money/zhao_yu_you_manager.h"

namespace lockup {

namespace {
UIZhaoYuYou* Screen() {
  ZhaoYuYouManager* m = ZhaoYuYouManager::Instance();
  return m ? m->uiZhaoYuYou.get() : nullptr;
}
}  // namespace

engine::Vec3 PlayerCtrl::ArcPoint(const engine::Vec3& start, const engine::Vec3& middle, const engine::Vec3& end,
                                  float a) {
  // A quadratic Bezier curve: it touches start and end but only bends towards middle, which weighs
  // one half at a = 0.5.
  return glm::mix(glm::mix(start, middle, a), glm::mix(middle, end, a), a);
}

bool PlayerCtrl::IsAim() const { return isShen && engine().clock().time() > shenTime; }

void PlayerCtrl::Shen() {
  if (isShen) return;
  isShen = true;
  shenTime = engine().clock().time() + kAimDelay;
  if (cameraAnim) {
    cameraAnim->SetTrigger("Shen");
    cameraAnim->SetBool("IsShen", true);
  }
  Invoke(
      [this] {
        // The view may have been pulled back before the delay ran out.
        if (!isShen) return;
        if (UIZhaoYuYou* ui = Screen()) ui->TryRevertRedArea();
      },
      kAimDelay);
}

void PlayerCtrl::Suo() {
  if (!isShen) return;
  if (UIZhaoYuYou* ui = Screen()) ui->HideRedArea();
  isShen = false;
  if (cameraAnim) cameraAnim->SetBool("IsShen", false);
}

void PlayerCtrl::Revert() {
  isShen = false;
  if (cameraAnim) {
    cameraAnim->SetBool("IsShen", false);
    // Jumps to the resting state instead of waiting for a transition; clearing the trigger keeps
    // an unused "Shen" from leaning the view out again.
    cameraAnim->Play("New State", 0, 0);
    cameraAnim->ResetTrigger("Shen");
  }
}

void PlayerCtrl::ShootMoney(YuYouCtrl& yuYou) {
  if (!cash) return;
  isThrowMoney = true;
  cash->SetActive(true);
  ZhaoYuYouManager* m = ZhaoYuYouManager::Instance();
  cashStartPos = (m ? m->PlayerPos() : transform().position()) - engine::Vec3(0, 1, 0);
  cashEndPos = yuYou.transform().position() + engine::Vec3(0, 0.15f, 0);
  // The control point is 4 above the midpoint, so the bundle passes 2 above it halfway.
  cashMiddlePos = (cashStartPos + cashEndPos) * 0.5f + engine::Vec3(0, 4, 0);
  cashFlyTimer = 0;
  cash->transform().SetPosition(cashStartPos);
  // An earlier spin would otherwise go on turning the bundle beside the new one, as it loops until
  // killed.
  spin_.Kill();
  spin_ = engine::Tweens::LocalRotate(cash->transform(), {0, 360, 0}, 0.5f, engine::RotateMode::LocalAxisAdd);
  spin_.SetEase(engine::Ease::Linear).SetLoops(-1, engine::LoopType::Restart).Bind(*cash);
}

void PlayerCtrl::HideCash() {
  isThrowMoney = false;
  spin_.Kill();
  if (cash) cash->SetActive(false);
}

void PlayerCtrl::Update() {
  if (!isThrowMoney || !cash) return;
  cashFlyTimer += engine().clock().deltaTime();
  // A flight time of zero or less puts the bundle at the curve's end value and avoids the
  // division.
  const float a = cashFlyCurve.Evaluate(cashFlyTime > 0 ? cashFlyTimer / cashFlyTime : 1);
  cash->transform().SetPosition(ArcPoint(cashStartPos, cashMiddlePos, cashEndPos, a));
}

void PlayerCtrl::Register(engine::TypeRegistry& registry) {
  registry.Register<PlayerCtrl>()
      .Field("mCam", &PlayerCtrl::mCam)
      .Field("cameraTrans", &PlayerCtrl::cameraTrans)
      .Field("cameraAnim", &PlayerCtrl::cameraAnim)
      .Field("cash", &PlayerCtrl::cash)
      .Field("cashFlyTime", &PlayerCtrl::cashFlyTime)
      .Field("cashFlyCurve", &PlayerCtrl::cashFlyCurve)
      .Field("isShen", &PlayerCtrl::isShen)
      .Field("isThrowMoney", &PlayerCtrl::isThrowMoney)
      .Field("cashFlyTimer", &PlayerCtrl::cashFlyTimer);
}

}  // namespace lockup
