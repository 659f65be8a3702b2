/*
 * Turns the state of the round into what the player sees on the money throw's screen. Two cameras
 * meet here in screen pixels: the player's camera projects world points, and the screen camera
 * turns pixels back into reticle positions. While isAimNotMove is set, Update pins the reticle to
 * a world point; Shen clears the flag so that MoveAim can follow the finger, and Suo sets it
 * again. The police tip remembers an officer in warner_, but Warner checks his isShowHint again on
 * each use before Update turns the arrow.
 */
#include "game/minigames/money/ui_zhao_yu_you.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/content/registry.h"
#include "engine/render/camera.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_fields.h"
#include "game/base/tween_extension.h"
#include "game/flow/global.h"
#include "game/minigames/mini_game.h"
#include "game/minigames/money/jing_cha_controller.h"
#include "game/minigames/money/player_ctrl.h"
#include "game/minigames/money/zhao_yu_you_manager.h"
#include "game/screens/ui_main.h"
#include "game/screens/ui_manager.h"
#include "game/services/prefs_manager.h"

namespace lockup {

namespace {
ZhaoYuYouManager* Manager() { return ZhaoYuYouManager::Instance(); }
int InmateCount() {
  ZhaoYuYouManager* m = Manager();
  return m ? int(m->yuYous.size()) : 0;
}
UIPoint* Points() {
  UIManager* ui = UIManager::Instance();
  return ui ? dynamic_cast<UIPoint*>(ui->uiPoint.get()) : nullptr;
}
// Moves a rectangle so that its pivot lies at a world point (its anchored position moves with it).
void PlaceAt(engine::RectTransform& r, const engine::Vec3& world) {
  engine::Transform& t = r.transform();
  // The target is brought into the parent's space and the anchored position shifted by the
  // difference, so the anchors need not be known. With a local x of 10, a target of 25 and an
  // anchored x of 100, the result is 115. Depth is left as it was.
  const engine::Vec3 local = t.parent() ? engine::Vec3(t.parent()->worldToLocal() * engine::Vec4(world, 1)) : world;
  const engine::Vec3 cur = t.localPosition();
  r.SetAnchoredPosition(r.anchoredPosition + engine::Vec2(local.x - cur.x, local.y - cur.y));
}
void SetFill(engine::Image* image, float amount) {
  if (image) image->fillAmount = std::clamp(amount, 0.0f, 1.0f);
}
}  // namespace

engine::Camera* UIZhaoYuYou::ScreenCamera() const {
  UIManager* ui = UIManager::Instance();
  if (ui && ui->uiCamera) return ui->uiCamera.get();
  return engine::Camera::Find("UICamera");
}

engine::Camera* UIZhaoYuYou::PlayerCamera() const {
  ZhaoYuYouManager* m = Manager();
  return m && m->player ? m->player->mCam.get() : nullptr;
}

bool UIZhaoYuYou::IsTutorialLevel() {
  Global* g = Global::Instance();
  PrefsManager* p = PrefsManager::Instance();
  return g && p && g->firstZhaoYuYou == p->CurLevel();
}

void UIZhaoYuYou::Init() {
  UIBase::Init();
  redTween_.Kill();
  if (redArea) redArea->object().SetActive(false);
  if (aim) aim->SetActive(false);  // shown while the player leans out
  // Ten seconds back is longer than kRedKeepTime, so TryRevertRedArea cannot bring up the overlay
  // of an earlier catch.
  lastShowTime = engine().clock().time() - 10;
  if (green) green->SetActive(false);
  SetFill(aimProgress.get(), 0);
  SetFill(aimProgress1.get(), 0);
  if (InmateCount() > 1)
    if (UIPoint* points = Points()) {
      points->Show();
      points->ShowPoint(0, InmateCount());
    }
  if (aimTrans) {
    // The home position is read on the first Init only. By a later Init the reticle has been moved
    // by Update or MoveAim, and reading it again would take that spot for home.
    if (!hasOriPos_) {
      aimOriPos = engine::Vec3(aimTrans->anchoredPosition, 0);
      hasOriPos_ = true;
    }
    aimTrans->SetAnchoredPosition(engine::Vec2(aimOriPos));
  }
  isAimNotMove = true;
  ShowHint();
  isShowPoliceTip = false;
  warner_ = nullptr;
  if (policeItem) policeItem->SetActive(false);
}

void UIZhaoYuYou::Close() {
  UIBase::Close();
  if (UIPoint* points = Points()) points->Close();
}

void UIZhaoYuYou::ShowPoint(int cur, int max) {
  if (max <= 1) return;
  if (UIPoint* points = Points()) points->ShowPoint(cur, max);
}

void UIZhaoYuYou::Shen() {
  isAimNotMove = false;
  ZhaoYuYouManager* m = Manager();
  if (aim && !(m && m->IsEnd)) aim->SetActive(true);
  HideHint();
}

void UIZhaoYuYou::Suo() {
  isAimNotMove = true;
  if (aim) aim->SetActive(false);
}

void UIZhaoYuYou::ShowHint() {
  hasHide = false;
  if (hint) minigame::PulseHint(*hint, hintPulse_);
  if (!hand) return;
  // The previous tween must stop first, or two of them would drive the hand's position at once.
  handMove_.Kill();
  if (IsTutorialLevel()) {
    hand->object().SetActive(true);
    hand->transform().SetLocalEulerAngles({0, 0, 130});
    handMove_ = TweenExtension::SetYoyo(TweenExtension::DOAnchorPosNew(*hand, {48, 168}, {48, 128}, 0.7f), -1);
  } else {
    hand->object().SetActive(false);
  }
}

void UIZhaoYuYou::HideHint() {
  // Shen calls this on each lean out. hasHide lets just the first call after ShowHint start the
  // two delays: half a second for the hint, three seconds for the hand.
  if (hasHide || !hint || !hint->activeSelf()) return;
  hasHide = true;
  Invoke(
      [this] { minigame::PutAwayHint(hint.get(), hintPulse_); },
      0.5f);
  Invoke(
      [this] {
        handMove_.Kill();
        if (hand) hand->object().SetActive(false);
      },
      3);
}

engine::Vec3 UIZhaoYuYou::AimScreenPos() const {
  engine::Camera* cam = ScreenCamera();
  if (!cam || !aimTrans) return engine::Vec3(0);
  return cam->WorldToScreenPoint(aimTrans->transform().position());
}

void UIZhaoYuYou::PlaceAimAtScreen(engine::Vec2 screen) {
  engine::Camera* cam = ScreenCamera();
  if (!cam || !aimTrans) return;
  // The reticle's present depth is passed back to ScreenToWorldPoint, so it moves across the
  // screen without coming nearer or going farther.
  const float depth = cam->WorldToScreenPoint(aimTrans->transform().position()).z;
  PlaceAt(*aimTrans, cam->ScreenToWorldPoint({screen.x, screen.y, depth}));
}

void UIZhaoYuYou::MoveAim(engine::Vec2 screenPos) {
  if (!aimTrans) return;
  PlaceAimAtScreen(screenPos);
  // The lift is added after the pixel conversion because kAimAboveFinger is in anchored units, not
  // screen pixels.
  aimTrans->SetAnchoredPosition(aimTrans->anchoredPosition + engine::Vec2(0, kAimAboveFinger));
}

// Shows nothing itself: true changes nothing, and false empties both halves of the ring. The
// manager calls it each frame with whether the player is aiming.
void UIZhaoYuYou::TryShowAim(bool flag) {
  if (flag) return;
  SetFill(aimProgress.get(), 0);
  SetFill(aimProgress1.get(), 0);
}

void UIZhaoYuYou::SetAimProgress(float progress, YuYouCtrl*) {
  if (progress >= 1) {
    SetFill(aimProgress.get(), 0);
    SetFill(aimProgress1.get(), 0);
    if (!green) return;
    green->SetActive(true);
    green->transform().SetLocalScale(engine::Vec3(0));
    engine::Tweens::Scale(green->transform(), 1, 0.5f)
        .SetEase(engine::Ease::OutBack)
        .OnComplete([this] {
          // If the round has ended by the time the mark has grown, it stays up. This is the case
          // for the last inmate, since CheckWin sets IsEnd in the same frame.
          ZhaoYuYouManager* m = Manager();
          if (green && !(m && m->IsEnd)) green->SetActive(false);
        })
        .Bind(*green);
    return;
  }
  // SetFill clamps both values, so each half covers its own part of the range. Progress 0.3 gives
  // 0.6 and -0.4, drawn as 0.6 and 0; progress 0.75 gives 1.5 and 0.5, drawn as 1 and 0.5.
  SetFill(aimProgress.get(), 2 * progress);
  SetFill(aimProgress1.get(), (progress - 0.5f) * 2);
}

void UIZhaoYuYou::TryShowRedArea() {
  lastShowTime = engine().clock().time();
  redTween_.Kill();
  if (!redArea) return;
  redArea->object().SetActive(true);
  redTween_ = TweenExtension::DoAlpha(*redArea, 0, 1, kRedFadeTime);
  redTween_.SetEase(engine::Ease::Linear);
}

void UIZhaoYuYou::TryRevertRedArea() {
  // Counts from the last TryShowRedArea: shown at second 10, the overlay can be switched back on
  // until just before 12.4. HideRedArea leaves lastShowTime alone, so hiding does not close this
  // window.
  if (redArea && engine().clock().time() - lastShowTime < kRedKeepTime) redArea->object().SetActive(true);
}

void UIZhaoYuYou::HideRedArea() {
  if (redArea) redArea->object().SetActive(false);
}

void UIZhaoYuYou::ShowPoliceTip(JingChaController* who) {
  // A null officer keeps the one remembered before.
  if (who) warner_ = who;
  if (!policeItem) return;
  // A tip already up only gets its arrow turned; going on would restart the growth from zero
  // scale.
  if (isShowPoliceTip && policeItem->activeSelf()) return UpdatePoliceArrow();
  policeItem->SetActive(true);
  policeItem->transform().SetLocalScale(engine::Vec3(0));
  engine::Tweens::Scale(policeItem->transform(), 1, 0.35f).SetEase(engine::Ease::OutBack).Bind(*policeItem);
  isShowPoliceTip = true;
  UpdatePoliceArrow();
}

// The officer who stops warning must have cleared his isShowHint before this call, otherwise
// Warner finds him again and the tip stays.
void UIZhaoYuYou::HidePoliceTip() {
  // Another officer still warning keeps the tip, pointing at him now.
  if (JingChaController* other = Warner()) {
    warner_ = other;
    return;
  }
  if (policeItem) policeItem->SetActive(false);
  isShowPoliceTip = false;
  warner_ = nullptr;
}

// The remembered officer wins as long as he still warns, so the arrow does not jump between two
// who warn together. After him comes the first warning one in the order of jingChas.
JingChaController* UIZhaoYuYou::Warner() const {
  if (JingChaController* w = warner_.get(); w && w->isShowHint) return w;
  ZhaoYuYouManager* m = Manager();
  if (!m) return nullptr;
  for (auto& j : m->jingChas)
    if (j && j->isShowHint) return j.get();
  return nullptr;
}

void UIZhaoYuYou::UpdatePoliceArrow() {
  if (!isShowPoliceTip || !policeArrow || !policeItem) return;
  JingChaController* officer = Warner();
  engine::Camera* cam = PlayerCamera();
  engine::Camera* ui = ScreenCamera();
  if (!officer || !cam || !ui) return;
  // From where the icon is laid out now (its anchors follow the screen's shape).
  policeItemScreenPos = ui->WorldToScreenPoint(policeItem->transform().position());
  const engine::Vec3 p = cam->WorldToScreenPoint(officer->transform().position() + engine::Vec3(0, 1, 0));
  engine::Vec2 d = engine::Vec2(p) - engine::Vec2(policeItemScreenPos);
  // With the officer practically on the icon there is no direction to normalize, so the arrow
  // keeps its last angle.
  if (glm::dot(d, d) < 1e-6f) return;
  d = glm::normalize(d);
  // acos of d.y gives the angle from straight up, 0 to 180, without telling the side. Positive z
  // turns counterclockwise, so the right side is negated: (1, 0) gives 90, then -90, while (-1, 0)
  // stays 90. The clamp keeps rounding from pushing acos out of its domain.
  float angle = std::acos(std::clamp(d.y, -1.0f, 1.0f)) * engine::math::kRad2Deg;
  if (d.x > 0) angle = -angle;
  policeArrow->transform().SetLocalEulerAngles({0, 0, angle});
}

void UIZhaoYuYou::Update() {
  // Projected anew each frame, so the resting reticle stays on lookAtWorldPos while the player's
  // camera moves.
  if (isAimNotMove && aimTrans) {
    engine::Camera* cam = PlayerCamera();
    if (cam) PlaceAimAtScreen(engine::Vec2(cam->WorldToScreenPoint(lookAtWorldPos)));
  }
  UpdatePoliceArrow();
}

void UIZhaoYuYou::Register(engine::TypeRegistry& registry) {
  registry.Register<UIZhaoYuYou>()
      .Inherits<UIBase>(registry)
      .Field("aim", &UIZhaoYuYou::aim)
      .Field("aimTrans", &UIZhaoYuYou::aimTrans)
      .Field("aimProgress", &UIZhaoYuYou::aimProgress)
      .Field("aimProgress1", &UIZhaoYuYou::aimProgress1)
      .Field("green", &UIZhaoYuYou::green)
      .Field("redArea", &UIZhaoYuYou::redArea)
      .Field("hint", &UIZhaoYuYou::hint)
      .Field("hand", &UIZhaoYuYou::hand)
      .Field("policeItem", &UIZhaoYuYou::policeItem)
      .Field("policeArrow", &UIZhaoYuYou::policeArrow)
      .Field("lookAtWorldPos", &UIZhaoYuYou::lookAtWorldPos)
      .Field("isAimNotMove", &UIZhaoYuYou::isAimNotMove)
      .Field("isShowPoliceTip", &UIZhaoYuYou::isShowPoliceTip)
      .Field("hasHide", &UIZhaoYuYou::hasHide);
}

}  // namespace lockup
