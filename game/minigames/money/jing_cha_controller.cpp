/*
 * Drives an officer through three states: Update steps the one in currState, and ChangeState
 * switches it and zeroes timer. An observation runs largely on tween callbacks: turn to the
 * player, unfold the cone, look and turn step by step, fold the cone, turn back. isViewAreaShowUp
 * stops UpdateObserve altogether while the cone is not ready, and isViewAreaTurn stops just its
 * step timing. StartGame clears an earlier run before setting off, and Finish halts Update for the
 * run at the player.
 */
#include "game/minigames/money/jing_cha_controller.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/anim/animator.h"
#include "engine/content/registry.h"
#include "engine/content/template.h"
#include "engine/render/field_of_vision.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "game/base/extensions.h"
#include "game/minigames/money/my_fovr.h"
#include "game/minigames/money/ui_zhao_yu_you.h"
#include "game/minigames/money/zhao_yu_you_manager.h"

namespace lockup {

namespace {

UIZhaoYuYou* Screen() {
  ZhaoYuYouManager* m = ZhaoYuYouManager::Instance();
  return m ? m->uiZhaoYuYou.get() : nullptr;
}

// Degrees from the world's forward axis to d in the ground plane, negative to the left.
float Yaw(engine::Vec3 d) { return std::atan2(d.x, d.z) * engine::math::kRad2Deg; }

}  // namespace

// SetConeColor looks for the renderer kinds in this same order. The two must agree, because a fade
// starts from the colour read here and writes through SetConeColor; an object with none of the
// three reads as white.
engine::Color JingChaController::ConeColor(engine::SceneObject& renderer) {
  if (auto* fov = renderer.GetComponent<engine::FieldOfVisionRenderer>()) return fov->tint();
  if (auto* fan = renderer.GetComponent<MyFOVR>()) return fan->m_Color;
  if (auto* mesh = renderer.GetComponent<engine::MeshRenderer>()) return mesh->material().color();
  return engine::Color::White();
}

void JingChaController::SetConeColor(engine::SceneObject& renderer, const engine::Color& color) {
  if (auto* fov = renderer.GetComponent<engine::FieldOfVisionRenderer>()) return fov->SetTint(color);
  if (auto* fan = renderer.GetComponent<MyFOVR>()) return fan->SetColor(color);
  if (auto* mesh = renderer.GetComponent<engine::MeshRenderer>()) mesh->material().SetColor(color);
}

// Both Start and StartGame call this, and isInit keeps the model from being created twice. The
// scales must be saved before the cone or the hint is shrunk to zero, as both grow back to them.
void JingChaController::Init() {
  if (isInit) return;
  isInit = true;
  if (modelTemplate) {
    if (engine::SceneObject* m = engine::Instantiate(scene(), *modelTemplate, Trans)) {
      TransformExtension::SetParentAndReset(m->transform(), Trans);
      mAnimator = m->GetComponent<engine::Animator>();
      if (!mAnimator) mAnimator = m->GetComponentInChildren<engine::Animator>(true);
      if (mAnimator && rac) mAnimator->SetRuntimeAnimatorController(rac.ptr);
    }
  } else {
    engine::log::Error("JingChaController on ", GO->name(), ": no model template");
  }
  if (viewArea) viewAreaScale_ = viewArea->transform().localScale();
  if (hint) hintScale_ = hint->transform().localScale();
}

void JingChaController::Start() {
  Init();
  // When StartGame came first the patrol is already under way, and the reset below would undo it.
  if (isStartGame) return;
  if (viewArea) viewArea->SetActive(false);
  if (hint) hint->SetActive(false);
  ChangeState(State::idle);
  Place();
}

engine::Vec3 JingChaController::PointPos(int i) const {
  if (i < 0 || size_t(i) >= movePoints.size() || !movePoints[size_t(i)]) return transform().position();
  return movePoints[size_t(i)]->transform().position();
}

float JingChaController::SegmentYaw(int from, int to) const { return Yaw(PointPos(to) - PointPos(from)); }

// Height is left out, so a leg from (0, 0, 0) to (3, 1, 4) counts as 5 units and at moveSpeed 1
// takes 5 seconds.
float JingChaController::SegmentLength(int from, int to) const {
  engine::Vec3 d = PointPos(to) - PointPos(from);
  d.y = 0;
  return glm::length(d);
}

void JingChaController::Place() {
  if (movePoints.empty()) return;
  if (movePoints.size() == 1) {
    if (movePoints[0]) transform().SetPositionAndRotation(PointPos(0), movePoints[0]->transform().rotation());
    return;
  }
  transform().SetPosition(PointPos(0));
  transform().SetEulerAngles({0, SegmentYaw(0, 1), 0});
}

const TimeData* JingChaController::Entry() const {
  if (timeDataArr.empty()) return nullptr;
  return &timeDataArr[size_t(timeDataIndex) % timeDataArr.size()];
}

void JingChaController::StartGame(bool isSecond) {
  Init();
  isStartGame = true;
  isFinished = false;
  // A restart after being finished leaves nothing of the run-off or of a turn half done.
  runTween_.Kill();
  coneTween_.Kill();
  rotateTween.Kill();
  isPatrolRotate = isViewAreaTurn = isViewAreaShowUp = false;
  if (viewArea) {
    viewArea->SetActive(false);
    viewArea->transform().SetLocalScale(viewAreaScale_);
  }
  if (movePoints.size() < 2) {
    ChangeState(State::idle);
    Place();
    return;
  }
  period = SegmentLength(0, 1) / moveSpeed;
  patrolTimer = 0;
  ChangeState(State::patrol);
  Place();
  isMoveForward = true;
  if (mAnimator) {
    mAnimator->SetTrigger("Walk");
    // Play has already entered the walk; the trigger set here and in ChangeState could otherwise
    // stay pending and start it again later.
    if (isSecond) {
      mAnimator->Play("Walk", 0, 0);
      mAnimator->ResetTrigger("Walk");
    }
  }
  movePointIndex = 1;
  lastMovePointIndex = 0;
}

void JingChaController::ChangeState(State next) {
  // Leaving an observation moves on to the next schedule entry, wrapping at the end: with three
  // entries 0, 1, 2, 0. A StartGame that interrupts an observation passes here too and so does not
  // repeat its entry.
  if (currState == State::observe && !timeDataArr.empty()) {
    timeDataIndex = (timeDataIndex + 1) % int(timeDataArr.size());
    timeDataSubIndex = 0;
  }
  currState = next;
  timer = 0;
  switch (next) {
    case State::idle:
      if (mAnimator) mAnimator->Play("Idle", 0, 0);
      break;
    case State::patrol:
      if (mAnimator) mAnimator->SetTrigger("Walk");
      isMoveForward = true;
      break;
    case State::observe: {
      // This may cut off a corner turn before its FinishCorner has run. isPatrolRotate then stays
      // set, which tells EndObserve to finish the corner later, and "Stop" is not triggered again
      // because the corner already did that.
      rotateTween.Kill();
      if (!isPatrolRotate && mAnimator) mAnimator->SetTrigger("Stop");
      isViewAreaShowUp = true;
      timeDataSubIndex = 0;
      // TurnTo makes a new tween, so the callback has to be attached after it. The bearing is
      // taken now; a player who moves during the turn is not followed.
      TurnTo(GetAngle(), kFaceTime);
      rotateTween.OnComplete([this] {
        if (viewArea) {
          viewArea->SetActive(true);
          engine::Vec3 s = viewAreaScale_;
          s.x = 0;
          viewArea->transform().SetLocalScale(s);
        }
        for (size_t i = 0; i < viewRens.size() && i < 2; ++i)
          if (viewRens[i]) {
            SetConeColor(*viewRens[i], viewRensColorSafe);
            ReachPlayer(*viewRens[i]);
          }
        // The safe colour was set directly above, so the flag SetViewRenderColor compares against
        // is brought in line with it.
        isSafeArea = true;
        if (!viewArea) {
          isViewAreaShowUp = isViewAreaTurn = false;
          return;
        }
        coneTween_ = engine::Tweens::ScaleX(viewArea->transform(), viewAreaScale_.x, redAreaOpenTime);
        coneTween_.SetEase(engine::Ease::OutSine).Bind(*GO);
        coneTween_.OnComplete([this] { isViewAreaShowUp = isViewAreaTurn = false; });
      });
      break;
    }
  }
}

void JingChaController::ReachPlayer(engine::SceneObject& renderer) {
  auto* fan = renderer.GetComponent<engine::FieldOfVisionRenderer>();
  ZhaoYuYouManager* m = ZhaoYuYouManager::Instance();
  if (!fan || !m) return;
  // The radius is noted before it is first changed; read later, a lengthened fan would pass for
  // the original. With a noted radius of 3, a player 7.4 away and a scale of 2, the fan gets (7.4
  // + 0.6) / 2 = 4.
  float& own = fanRadius_[&renderer];
  if (own <= 0) own = fan->radius();
  engine::Vec3 d = m->PlayerPos() - renderer.transform().position();
  d.y = 0;
  // The fan is drawn in the cone's scale; it reaches the player's feet whatever his distance.
  const float scale = std::max(renderer.transform().lossyScale().z, 1e-4f);
  fan->SetRadius(std::max(own, (glm::length(d) + kReachBeyond) / scale));
}

void JingChaController::TurnTo(float yaw, float duration) {
  rotateTween.Kill();
  rotateTween = engine::Tweens::Rotate(transform(), {0, yaw, 0}, duration);
  rotateTween.SetEase(engine::Ease::Linear).Bind(*GO);
}

// A player one unit along x and one along z bears 45 degrees; a step offset of -20 makes that 25.
// Without a manager the officer's own forward direction is used.
float JingChaController::GetAngle() const {
  ZhaoYuYouManager* m = ZhaoYuYouManager::Instance();
  const engine::Vec3 d = (m ? m->PlayerPos() : transform().position() + transform().forward()) - transform().position();
  float a = Yaw(d);
  if (const TimeData* e = Entry(); e && !e->dataArr.empty())
    a += e->dataArr[size_t(std::clamp(timeDataSubIndex, 0, int(e->dataArr.size()) - 1))].angleY;
  return a;
}

// Measured in three dimensions, so height counts too. At the default angleYRedRange of 10, a
// player 10 units ahead and 1 aside is at about 5.7 degrees and seen; 2 aside gives about 11.3 and
// is missed.
float JingChaController::SightAngle() const {
  ZhaoYuYouManager* m = ZhaoYuYouManager::Instance();
  if (!m) return 180;
  const engine::Transform& eye = viewArea ? viewArea->transform() : transform();
  const engine::Vec3 d = m->PlayerPos() - eye.position();
  const float len = glm::length(d);
  if (len < 1e-5f) return 0;
  const float c = std::clamp(glm::dot(glm::normalize(eye.forward()), d / len), -1.0f, 1.0f);
  return std::acos(c) * engine::math::kRad2Deg;
}

void JingChaController::Update() {
  ZhaoYuYouManager* m = ZhaoYuYouManager::Instance();
  if (isFinished || !m || m->IsStart) return;
  const float dt = engine().clock().deltaTime();
  switch (currState) {
    case State::idle: UpdateIdle(dt); break;
    case State::patrol: UpdatePatrol(dt); break;
    case State::observe: UpdateObserve(dt); break;
  }
}

void JingChaController::UpdateIdle(float dt) {
  const TimeData* e = Entry();
  if (!e) return;
  timer += dt;
  if (timer > e->idleTime)
    ChangeState(State::observe);
  else if (timer > e->idleTime - 0.5f)
    ShowHint();
}

void JingChaController::UpdatePatrol(float dt) {
  const TimeData* e = Entry();
  if (!e) return;
  patrolTimer += dt;
  // This clock also runs while he turns at a corner, so an observation can begin in the middle of
  // that turn.
  timer += dt;
  if (timer > e->idleTime) {
    ChangeState(State::observe);
    return;
  }
  if (timer > e->idleTime - 1) ShowHint();
  if (!isMoveForward) return;  // turning at a corner
  const float t = period > 0 ? std::min(patrolTimer / period, 1.0f) : 1;
  transform().SetPosition(glm::mix(PointPos(lastMovePointIndex), PointPos(movePointIndex), t));
  if (patrolTimer > period) {
    isMoveForward = false;
    // With four points the legs run 0-1, 1-2, 2-3, 3-0. The indices move before the turn, so
    // SegmentYaw already describes the new leg, even if an observation cuts the turn off.
    lastMovePointIndex = movePointIndex;
    movePointIndex = (movePointIndex + 1) % int(movePoints.size());
    if (mAnimator) mAnimator->SetTrigger("Stop");
    isPatrolRotate = true;
    TurnTo(SegmentYaw(lastMovePointIndex, movePointIndex), kCornerTurnTime);
    rotateTween.OnComplete([this] {
      FinishCorner();
      if (mAnimator) mAnimator->SetTrigger("Walk");
    });
  }
}

// Shared by a completed corner turn and by an observation that cut one off. patrolTimer still
// exceeds the old period here; left so, the next UpdatePatrol would jump him along the new leg.
void JingChaController::FinishCorner() {
  isPatrolRotate = false;
  isMoveForward = true;
  patrolTimer = 0;
  period = SegmentLength(lastMovePointIndex, movePointIndex) / moveSpeed;
}

void JingChaController::UpdateObserve(float dt) {
  if (isViewAreaShowUp) return;
  ZhaoYuYouManager* m = ZhaoYuYouManager::Instance();
  // Sight is tested on every frame the cone is open, turns between steps included; only the step
  // timing below waits for a turn to end.
  if (SightAngle() < angleYRedRange) {
    if (m) m->TryLose();
    SetViewRenderColor(false);
  } else {
    SetViewRenderColor(true);
  }
  if (isViewAreaTurn || isFinished) return;
  const TimeData* e = Entry();
  if (!e || e->dataArr.empty()) return EndObserve();
  timer += dt;
  const SubTimeData& step = e->dataArr[size_t(std::clamp(timeDataSubIndex, 0, int(e->dataArr.size()) - 1))];
  if (timer <= step.stayTime) return;
  // Advanced before GetAngle, which reads this index, so both the offset and the turn time come
  // from the step he is turning to.
  timeDataSubIndex += 1;
  if (timeDataSubIndex < int(e->dataArr.size())) {
    isViewAreaTurn = true;
    rotateTween.Kill();
    rotateTween = engine::Tweens::Rotate(transform(), {0, GetAngle(), 0}, e->dataArr[size_t(timeDataSubIndex)].turnTime);
    rotateTween.SetEase(viewAreaTurnCurve).Bind(*GO);
    rotateTween.OnComplete([this] {
      timer = 0;
      isViewAreaTurn = false;
    });
  } else {
    EndObserve();
  }
}

// Raising the flag first stops UpdateObserve, which would otherwise call this again each frame
// while the cone folds and he turns back. The state stays observe until that turn is complete.
void JingChaController::EndObserve() {
  isViewAreaShowUp = true;
  auto turnBack = [this] {
    const bool walks = movePoints.size() >= 2;
    float yaw = walks ? SegmentYaw(lastMovePointIndex, movePointIndex)
                      : (movePoints.empty() || !movePoints[0] ? transform().eulerAngles().y
                                                              : movePoints[0]->transform().eulerAngles().y);
    TurnTo(yaw, kCornerTurnTime);
    rotateTween.OnComplete([this, walks] {
      // ChangeState leaves patrolTimer alone, so a walk interrupted in mid-leg resumes where he
      // stopped: 1.5 seconds into a 4 second leg is t = 0.375. Only a cut-off corner needs
      // FinishCorner.
      const bool corner = isPatrolRotate;
      ChangeState(walks ? State::patrol : State::idle);
      if (corner) FinishCorner();
    });
  };
  if (!viewArea) return turnBack();
  coneTween_ = engine::Tweens::ScaleX(viewArea->transform(), 0, kCloseTime);
  coneTween_.Bind(*GO);
  coneTween_.OnComplete([this, turnBack] {
    if (viewArea) {
      viewArea->SetActive(false);
      viewArea->transform().SetLocalScale(viewAreaScale_);
    }
    turnBack();
  });
}

void JingChaController::SetViewRenderColor(bool safe) {
  // UpdateObserve calls this every frame; without the check the fade would restart each time and
  // make no headway.
  if (safe == isSafeArea) return;
  isSafeArea = safe;
  const engine::Color to = safe ? viewRensColorSafe : viewRensColorUnSafe;
  for (auto& t : colorTweens_) t.Kill();
  colorTweens_.clear();
  for (size_t i = 0; i < viewRens.size() && i < 2; ++i) {
    engine::SceneObject* r = viewRens[i].get();
    if (!r) continue;
    engine::Tween t = engine::Tweens::Value<engine::Color>(ConeColor(*r), to, kColorTime, [r](engine::Color c) { SetConeColor(*r, c); });
    t.Bind(*r);
    colorTweens_.push_back(t);
  }
}

void JingChaController::ShowHint() {
  // The updates call this on every frame of the warning window; the flag lets one showing run at a
  // time.
  if (isShowHint) return;
  isShowHint = true;
  if (hint) {
    hint->SetActive(true);
    hint->transform().SetLocalScale(engine::Vec3(0));
    engine::Tweens::Scale(hint->transform(), hintScale_, 0.4f).SetEase(engine::Ease::OutBack).Bind(*hint);
  }
  if (hintPs) {
    hintPs->object().SetActive(true);
    hintPs->Play(true);
  }
  if (UIZhaoYuYou* ui = Screen()) ui->ShowPoliceTip(this);
  Invoke(
      [this] {
        if (hint) hint->SetActive(false);
        if (hintPs) hintPs->object().SetActive(false);
        isShowHint = false;
        if (UIZhaoYuYou* ui = Screen()) ui->HidePoliceTip();
      },
      ganTanHaoTime);
}

// The flag halts Update until StartGame clears it. The fades are killed before the strong colour
// is set, so that none can overwrite it.
void JingChaController::Finish() {
  isFinished = true;
  rotateTween.Kill();
  for (auto& t : colorTweens_) t.Kill();
  colorTweens_.clear();
  for (auto& r : viewRens)
    if (r) SetConeColor(*r, viewRensColorUnSafe);
  isSafeArea = false;
  if (UIZhaoYuYou* ui = Screen(); ui && ui->aim) ui->aim->SetActive(false);
  Invoke(
      [this] {
        // A StartGame during the short delay clears the flag, and the run is then dropped.
        if (!isFinished) return;
        // The cone that saw him stays up, strong, while the officer runs at him.
        if (mAnimator) mAnimator->SetTrigger("Run");
        runTween_ = engine::Tweens::Move(transform(), transform().position() + transform().forward() * kRunDistance, kRunTime);
        runTween_.SetEase(engine::Ease::Linear).Bind(*GO);
        runTween_.OnComplete([this] {
          if (mAnimator) mAnimator->SetTrigger("ChuiShao");
        });
      },
      kRunDelay);
}

// Pending invokes hold this officer's pointer and must not run after he is gone.
void JingChaController::OnDestroyed() { StopAllInvokes(); }

void JingChaController::Register(engine::TypeRegistry& registry) {
  registry.Register<JingChaController>()
      .Field("modelTemplate", &JingChaController::modelTemplate)
      .Field("rac", &JingChaController::rac)
      .Field("movePoints", &JingChaController::movePoints)
      .Field("viewArea", &JingChaController::viewArea)
      .Field("viewRens", &JingChaController::viewRens)
      .Field("timeDataArr", &JingChaController::timeDataArr)
      .Field("angleYRedRange", &JingChaController::angleYRedRange)
      .Field("redAreaOpenTime", &JingChaController::redAreaOpenTime)
      .Field("hint", &JingChaController::hint)
      .Field("hintPs", &JingChaController::hintPs)
      .Field("ganTanHaoTime", &JingChaController::ganTanHaoTime)
      .Field("viewAreaTurnCurve", &JingChaController::viewAreaTurnCurve)
      .Field("currState", &JingChaController::currState)
      .Field("timeDataIndex", &JingChaController::timeDataIndex)
      .Field("timeDataSubIndex", &JingChaController::timeDataSubIndex)
      .Field("isFinished", &JingChaController::isFinished);
}

}  // namespace lockup
