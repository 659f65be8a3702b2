/*
 * Drives one officer of the search: he stands or walks between two points until he has been
 * watched for longer than turnDelay, then faces the player, sweeps a view cone onto him and, while
 * isWatching, calls the manager's TryLose every frame. AddProgress receives the time from outside
 * and feeds two counters, watchTime for noticing the player and curProgressTime for being found.
 * From there WatchStep1, WatchStep2 and WatchStep3 follow one another through tween completions,
 * and a last timer returns him to his post or his walk. startWatch holds the walk still during all
 * of this.
 */
#include "game/minigames/police/jing_cha_ctrl.h"

#include <glm/geometric.hpp>

#include "engine/anim/animator.h"
#include "engine/content/registry.h"
#include "engine/content/template.h"
#include "engine/render/field_of_vision.h"
#include "engine/render/outline.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/base/extensions.h"
#include "game/minigames/police/ui_zhao_jing_cha.h"
#include "game/minigames/police/zhao_jing_cha_manager.h"
#include "game/services/audio_manager.h"

namespace lockup {

namespace {
ZhaoJingChaManager* Manager() { return ZhaoJingChaManager::Instance(); }
}  // namespace

engine::Vec3 JingChaCtrl::Center() const {
  // The fourth component 1 makes the matrix apply the officer's position as well as his rotation
  // and scale.
  return engine::Vec3(transform().localToWorld() * engine::Vec4(0, kCenterHeight, 0, 1));
}

bool JingChaCtrl::ConeShown() const { return viewArea && viewArea->activeInHierarchy(); }

// A missing manager counts as decided, so code that has seen false here may use Manager() without
// a null check, as AddProgress and WatchStep2 do.
bool JingChaCtrl::Decided() const {
  ZhaoJingChaManager* m = Manager();
  return !m || m->IsEnd;
}

void JingChaCtrl::Init() {
  // Keeps a second call, such as the one from Start after an earlier Init, from adding another
  // model.
  if (hasInited) return;
  hasInited = true;
  if (modelTemplate) {
    if (engine::SceneObject* m = engine::Instantiate(scene(), *modelTemplate, Trans)) {
      TransformExtension::SetParentAndReset(m->transform(), Trans);
      anim = m->GetComponentInChildren<engine::Animator>(true);
      if (anim && rac) anim->SetRuntimeAnimatorController(rac.ptr);
      smr = m->GetComponentInChildren<engine::SkinnedMeshRenderer>(true);
      if (auto* outline = GO->GetComponent<engine::OutlineTarget>()) outline->target = m;
    }
  } else {
    engine::log::Error("JingChaCtrl on ", GO->name(), ": no model template");
  }
  // The heading he returns to after a look; for a walking officer it is replaced below.
  startRotation = transform().rotation();
  if (viewArea) {
    viewStartAngle = viewArea->transform().localEulerAngles();
    viewArea->SetActive(false);
  }
  if (isMove && movePoints.size() >= 2 && movePoints[0] && movePoints[1]) {
    if (anim) anim->Play("Walk");
    const engine::Vec3 a = movePoints[0]->transform().position(), b = movePoints[1]->transform().position();
    // Points 6 units apart at a moveSpeed of 2 give a period of 3 s for each leg. Coinciding
    // points would divide by zero, hence the fixed direction.
    moveDst = glm::length(b - a);
    moveDir = moveDst > 0 ? (b - a) / moveDst : engine::Vec3(0, 0, 1);
    period = moveSpeed > 0 ? moveDst / moveSpeed : 0;
    transform().SetPosition(a);
    transform().SetRotation(engine::math::LookRotation(moveDir));
    startRotation = transform().rotation();
  } else {
    // Without two usable points he is treated as standing, so the later steps never set him
    // walking.
    isMove = false;
  }
}

void JingChaCtrl::Start() { Init(); }

void JingChaCtrl::Update() {
  // Must come before the returns below: startWatch is still set while he watches and would end the
  // method first.
  if (isWatching) {
    if (ZhaoJingChaManager* m = Manager()) m->TryLose();
  }
  ZhaoJingChaManager* m = Manager();
  if (!m || m->IsEnd || !m->Page()) return;  // nobody moves before play or after the end
  if (!isMove || startWatch || !isMoveForward) return;
  const float dt = engine().clock().deltaTime();
  // Counts only while he walks, so after a look in the middle of a leg he covers just what was
  // left of it.
  moveTime += dt;
  transform().SetPosition(transform().position() + moveDir * moveSpeed * dt);
  if (moveTime > period) {
    moveTime = 0;
    isMoveForward = false;
    if (anim) anim->SetTrigger("Stop");
    TurnAround();
  }
}

void JingChaCtrl::TurnAround() {
  rotateTween.Kill();
  rotateTween = engine::Tweens::LocalRotate(transform(), {0, 180, 0}, kEndTurnTime, engine::RotateMode::LocalAxisAdd);
  rotateTween.SetEase(engine::Ease::Linear).SetDelay(kEndPause).Bind(*GO);
  // The direction flips only when the turn is finished. WatchStep1 relies on this when it cuts a
  // turn short.
  rotateTween.OnComplete([this] {
    if (anim) anim->SetTrigger("Walk");
    isMoveForward = true;
    moveDir = -moveDir;
  });
}

void JingChaCtrl::AddProgress(float time) {
  // Tested before this call's time is added; once found, an officer no longer notices the player.
  if (curProgressTime <= progressTime && !Decided()) {
    watchTime += time;
    // isLook stays set until WatchStep3 has run its course, so one look cannot start another.
    if (watchTime > turnDelay && !isLook) {
      isLook = true;
      if (UIZhaoJingCha* ui = Manager()->Page()) ui->TryShowRedArea();
      AudioManager::PlayAudio("police_notice");
      WatchStep1();
    }
  }
  // Remembers the state before the addition so that he is greyed once, on crossing the limit: with
  // progressTime 2, going from 1.9 to 2.1 does it.
  const bool wasFound = curProgressTime > progressTime;
  curProgressTime += time;
  if (!wasFound && curProgressTime > progressTime) {
    isGray = true;
    if (smr) smr->material().SetColor(kGray);
  }
}

// Replaces any turn in progress. A caller that needs a next step sets OnComplete on rotateTween
// right after this.
void JingChaCtrl::TurnTo(const engine::Quat& to, float duration) {
  rotateTween.Kill();
  rotateTween = engine::Tweens::Rotate(transform(), engine::math::ToEuler(to), duration);
  rotateTween.SetEase(engine::Ease::Linear).Bind(*GO);
}

void JingChaCtrl::WatchStep1() {
  if (isMove) {
    // Must be read before the kill, which ends the tween.
    const bool wasTurning = rotateTween.IsActive();
    rotateTween.Kill();
    // Caught walking, he stops and will later return to his present heading. Caught turning at the
    // end of a leg, he has already stopped, but the cut turn can no longer flip moveDir, so it is
    // flipped here and the new direction becomes the heading to return to.
    if (isMoveForward) {
      if (anim) anim->SetTrigger("Stop");
      startRotation = transform().rotation();
    } else if (wasTurning) {
      moveDir = -moveDir;
      startRotation = engine::math::LookRotation(moveDir);
    }
  }
  startWatch = true;
  engine::Vec3 d = Manager()->PlayerPos() - transform().position();
  // Dropping the height keeps him upright. If the player is straight above or below, nothing is
  // left to aim along and he keeps his heading.
  d.y = 0;
  if (glm::dot(d, d) < 1e-8f) d = transform().forward();
  TurnTo(engine::math::LookRotation(d), kFaceTime);
  rotateTween.OnComplete([this] { WatchStep2(); });
}

void JingChaCtrl::SetConeColor(const engine::Color& color) {
  for (auto& part : viewRens)
    if (part)
      if (auto* fan = part->GetComponent<engine::FieldOfVisionRenderer>()) fan->SetTint(color);
}

void JingChaCtrl::WatchStep2() {
  // The game may have ended while he was turning; then no cone appears and the look goes no
  // further.
  if (Decided() || !viewArea) return;
  viewArea->SetActive(true);
  SetConeColor(kConeWhite);
  engine::Transform& cone = viewArea->transform();
  // Aims one unit below the player's position. From 8 units away watchScale is 10, so the cone
  // reaches 2 units past that point.
  const engine::Vec3 v = (Manager()->PlayerPos() - engine::Vec3(0, 1, 0)) - cone.position();
  watchScale = glm::length(v) + 2;
  cone.SetLocalEulerAngles(viewStartAngle);
  // At watchScale 10 the cone opens with scales of 5 across and 10 along; the sweep then narrows
  // it to 1 across at the same length.
  cone.SetLocalScale({watchScale * 0.5f, 1, watchScale});
  // A fan stops where its radius ends in world units, unscaled: each part takes the length as its
  // radius and undoes the cone's stretch along the line of sight.
  for (auto& part : viewRens)
    if (part)
      if (auto* fan = part->GetComponent<engine::FieldOfVisionRenderer>()) {
        fan->SetRadius(watchScale);
        part->transform().SetLocalScale({1, 1, 1 / watchScale});
      }
  coneTurn_.Kill();
  coneTurn_ = engine::Tweens::Rotate(cone, engine::math::ToEuler(engine::math::LookRotation(v)), kSweepTime);
  coneTurn_.SetEase(engine::Ease::Linear).Bind(*viewArea);
  coneColor_.Kill();
  coneColor_ = engine::Tweens::Value<engine::Color>(kConeWhite, kConeRed, kSweepTime,
                                                    [this](engine::Color c) { SetConeColor(c); });
  coneColor_.SetEase(engine::Ease::Linear).Bind(*viewArea);
  coneScale_.Kill();
  coneScale_ = engine::Tweens::Scale(cone, engine::Vec3(1, 1, watchScale), kSweepTime);
  coneScale_.SetEase(engine::Ease::Linear).Bind(*viewArea);
  // The turn, the colour and the scale all take kSweepTime. Only this one leads on, so WatchStep3
  // is started once.
  coneScale_.OnComplete([this] { WatchStep3(); });
}

void JingChaCtrl::WatchStep3() {
  isWatching = true;
  Invoke(
      [this] {
        // Cleared before the check, so Update stops calling TryLose even when the game is already
        // decided.
        isWatching = false;
        if (Decided()) return;
        if (isMove) {
          if (anim) anim->SetTrigger("Walk");
          isMoveForward = true;
        }
        // Noticing starts from zero, so the player has a full turnDelay again. curProgressTime is
        // left alone: the progress towards finding him is kept.
        startWatch = isLook = false;
        watchTime = 0;
        if (viewArea) viewArea->SetActive(false);
        // The walk follows moveDir and not his facing, so he can set off while still turning back.
        TurnTo(startRotation, kFaceTime);
      },
      kWatchingTime);
}

// The timer set in WatchStep3 captures this, so it must not outlive the officer.
void JingChaCtrl::OnDestroyed() { StopAllInvokes(); }

void JingChaCtrl::Register(engine::TypeRegistry& registry) {
  registry.Register<JingChaCtrl>()
      .Field("modelTemplate", &JingChaCtrl::modelTemplate)
      .Field("rac", &JingChaCtrl::rac)
      .Field("isMove", &JingChaCtrl::isMove)
      .Field("movePoints", &JingChaCtrl::movePoints)
      .Field("viewArea", &JingChaCtrl::viewArea)
      .Field("ganTanHao", &JingChaCtrl::ganTanHao)
      .Field("viewRens", &JingChaCtrl::viewRens)
      .Field("turnDelay", &JingChaCtrl::turnDelay)
      .Field("progressTime", &JingChaCtrl::progressTime)
      .Field("moveSpeed", &JingChaCtrl::moveSpeed)
      .Field("curProgressTime", &JingChaCtrl::curProgressTime)
      .Field("watchTime", &JingChaCtrl::watchTime)
      .Field("isGray", &JingChaCtrl::isGray)
      .Field("isLook", &JingChaCtrl::isLook)
      .Field("isWatching", &JingChaCtrl::isWatching);
}

}  // namespace lockup
