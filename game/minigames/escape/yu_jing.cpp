/*
 * Walks the guard along a line of level points and interrupts the walk with timed look-backs,
 * during which IsTurnBack tells that he can see. Init turns the points into segment lengths and
 * directions and must run before StartMove; from then on Update adds to one distance, curDst, and
 * GetPosInfo turns it into a place. TurnBack switches IsMoving off, which halts Update and the
 * schedule with it, and queues delayed steps ending in Revert, where he walks on or leaves for the
 * exit. FindPlayer plays a catch.
 */
#include "game/minigames/escape/yu_jing.h"

#include "engine/anim/animator.h"
#include "engine/content/registry.h"
#include "engine/content/template.h"
#include "engine/core/engine.h"
#include "engine/render/particle_system.h"
#include "engine/tween/tween.h"
#include "game/base/extensions.h"
#include "game/minigames/escape/yue_yu_manager.h"
#include "game/minigames/escape/yue_yu_player.h"
#include "game/services/audio_manager.h"
#include "game/services/platform.h"

namespace lockup {

namespace {
constexpr const char* kSteps = "14_JiaoBu04";
constexpr float kTurnRate = 4;
constexpr float kViewTurnOut = 0.4f, kViewTurnIn = 0.3f;
// The mark stays up until he sees (his cone turns red then), so the warning covers the whole wait.
constexpr float kHintGrow = 0.4f, kHintShown = YuJing::kSeeAt;
const engine::Vec3 kHintScale = engine::Vec3(0.26f, 0.67f, 1) * 1.6f;
constexpr float kExitReach = 16;
constexpr float kExitTurn = 0.4f, kCatchTurn = 0.3f;

void PlaySteps() { AudioManager::PlayAudio(kSteps, 1, 0, true); }
void StopSteps() {
  if (AudioManager* audio = AudioManager::Instance()) audio->StopSound(kSteps);
}
// Turns about the vertical only, since the height difference is dropped. A direction shorter than
// about 0.0001 gives no turn at all, because normalizing a zero vector would yield NaN.
engine::Quat Facing(engine::Vec3 d) {
  d.y = 0;
  return glm::dot(d, d) > 1e-8f ? engine::math::LookRotation(glm::normalize(d)) : engine::Quat(1, 0, 0, 0);
}
}  // namespace

// Not the opposite of GameIsOver: before the start, or without a manager, both are false. So
// FindPlayer works before play, while the look-back schedule waits for it.
bool YuJing::GameLive() {
  YueYuManager* m = YueYuManager::Instance();
  return m && m->IsGameStart;
}
bool YuJing::GameIsOver() {
  YueYuManager* m = YueYuManager::Instance();
  return m && m->IsGameOver;
}

engine::Transform* YuJing::entityTrans() const { return entity ? &entity->transform() : nullptr; }

void YuJing::Init() {
  if (hasInited) return;
  hasInited = true;
  if (modelTemplate) {
    if (engine::SceneObject* model = engine::Instantiate(scene(), *modelTemplate, Trans)) {
      TransformExtension::SetParentAndReset(model->transform(), Trans);
      entity = model;
      anim = model->GetComponent<engine::Animator>();
      if (!anim) anim = model->GetComponentInChildren<engine::Animator>(true);
      if (anim && rac) anim->SetRuntimeAnimatorController(rac.ptr);
    }
  } else {
    engine::log::Error("YuJing on ", GO->name(), ": no model template");
  }
  // The path's corners; a point missing from the level (the validator names it) is left out.
  points_.clear();
  // Packing the points keeps segment i between points_[i] and points_[i + 1] even when one is
  // missing; lens and dirs are always one shorter than points_, or empty.
  for (const auto& p : movePoints)
    if (p) points_.push_back(p->transform().position());
  if (points_.size() < movePoints.size()) engine::log::Error("YuJing on ", GO->name(), ": a path point is missing");
  dirs.clear();
  lens.clear();
  totalLen = 0;
  for (size_t i = 0; i + 1 < points_.size(); ++i) {
    const engine::Vec3 d = points_[i + 1] - points_[i];
    const float len = glm::length(d);
    lens.push_back(len);
    // Two points in the same place would divide by zero, so their segment gets a fixed direction.
    dirs.push_back(len > 0 ? d / len : engine::math::kForward);
    totalLen += len;
  }
  if (!points_.empty()) Trans->SetPosition(points_[0]);
  if (!dirs.empty()) Trans->SetRotation(Facing(dirs[0]));
  if (hint) hint->SetActive(false);
  if (hintPs) hintPs->object().SetActive(false);
}

YuJing::PosInfo YuJing::GetPosInfo(float d) const {
  PosInfo info;
  // Fewer than two points make no segment, and dirs.back() below needs at least one.
  if (lens.empty()) {
    info.position = Trans->position();
    return info;
  }
  // With segments of 3 and 4 units, d = 5 is past the first, leaving 2, so he is 2 units beyond
  // points_[1]. A distance exactly on a corner still belongs to the segment that ends there.
  for (size_t i = 0; i < lens.size(); ++i) {
    if (d <= lens[i]) {
      info.position = points_[i] + dirs[i] * d;
      info.direction = dirs[i];
      return info;
    }
    d -= lens[i];
  }
  // What is left of d lies beyond the last point: 9 on that path puts him 2 units past it,
  // straight on.
  info.direction = dirs.back();
  info.position = points_[lens.size()] + info.direction * d;
  return info;
}

void YuJing::StartMove() {
  IsMoving = true;
  IsTurnBack = false;
  startTime = curTime = engine().clock().time();
  curDst = 0;
  if (anim) anim->SetTrigger("Walk");
  PlaySteps();
}

void YuJing::Update() {
  if (GameIsOver() || !IsMoving) return;
  // isEnd lets this happen once. With an exit the tweens take over; without one he keeps walking
  // along the last direction.
  if (curDst > totalLen && !isEnd) {
    isEnd = true;
    if (exitPos) {
      MoveToExitPos();
      return;
    }
  }
  const double now = engine().clock().time();
  if (index < int(turnBackTime.size()) && now - curTime > turnBackTime[size_t(index)] && GameLive()) {
    TurnBack();
    // Moving on by the scheduled wait, not to the present time, keeps later look-backs from
    // drifting. Waits of 2, 1 and 5 fall due 2, 3 and 8 s after the start; one that comes due
    // while he stands is taken at the first update after he walks again.
    curTime += turnBackTime[size_t(index)];
    ++index;
    return;
  }
  const float dt = engine().clock().deltaTime();
  curDst += Speed * dt;
  posInfo = GetPosInfo(curDst);
  Trans->SetPosition(posInfo.position);
  // Closes a share of the remaining angle each frame, 8% at 0.02 s, so corners are rounded off;
  // the clamp stops a long frame from overshooting.
  Trans->SetRotation(glm::slerp(Trans->rotation(), Facing(posInfo.direction), std::clamp(kTurnRate * dt, 0.0f, 1.0f)));
  if (int(movePoints.size()) < index) isMoveEnd = true;
}

void YuJing::TurnView(float degrees, float duration) {
  if (!viewArea) return;
  // The angle is added to the current one, so 180 and then -180 bring the view back to where it
  // was.
  engine::Tweens::LocalRotate(viewArea->transform(), {0, degrees, 0}, duration, engine::RotateMode::LocalAxisAdd)
      .Bind(*viewArea);
}

void YuJing::TurnBack() {
  IsMoving = false;
  ShowHint();
  Platform::Vibrate(70, 15);
  StopSteps();
  if (anim) {
    anim->SetTrigger("Stop");
    anim->SetTrigger("Idle");
  }
  // The delays in this method are counted from the warning, not from one another.
  Invoke(
      [this] {
        if (anim) anim->SetTrigger("TurnBack");
        TurnView(180, kViewTurnOut);
      },
      kTurnAt);
  Invoke([this] { IsTurnBack = true; }, kSeeAt);
  Invoke(
      [this] {
        // Once the game has ended the cone stays turned back.
        if (GameLive() && !GameIsOver()) TurnView(-180, kViewTurnIn);
      },
      kUnturnAt);
  Invoke([this] { IsTurnBack = false; }, kUnseeAt);
  Invoke(
      [this] {
        if (GameIsOver()) return;
        Revert();
        if (anim) anim->SetTrigger("Walk");
        PlaySteps();
      },
      kWalkAt);
}

// A look-back without the warning: it begins at the turn, so its delays are those of TurnBack less
// kTurnAt, and he sees from the first moment.
void YuJing::EndTurnBack() {
  IsMoving = false;
  IsTurnBack = true;
  if (anim) anim->SetTrigger("TurnBack");
  TurnView(180, kViewTurnOut);
  Invoke(
      [this] {
        if (GameLive()) TurnView(-180, kViewTurnIn);
      },
      kUnturnAt - kTurnAt);
  Invoke([this] { Revert(); }, kUnseeAt - kTurnAt);
}

void YuJing::Revert() {
  if (GameIsOver()) return;
  if (curDst > totalLen) {
    MoveToExitPos();
  } else if (GameLive()) {
    IsMoving = true;
    IsTurnBack = false;
    // His walking on is the prisoner's cue to peek out.
    if (YueYuManager* m = YueYuManager::Instance())
      if (m->player) m->player->TryLook();
  }
}

void YuJing::ShowHint() {
  if (hint) {
    hint->SetActive(true);
    engine::Transform& t = hint->transform();
    // A growth still running from an earlier warning would fight the new one over the scale.
    engine::Tweens::Kill(&t);
    t.SetLocalScale(engine::Vec3(0));
    engine::Tweens::Scale(t, kHintScale, kHintGrow).SetEase(engine::Ease::OutBack).Bind(*hint);
  }
  if (hintPs) {
    hintPs->object().SetActive(true);
    hintPs->Play(true);
  }
  Invoke(
      [this] {
        if (hint) hint->SetActive(false);
        if (hintPs) hintPs->object().SetActive(false);
      },
      kHintShown);
}

void YuJing::FindPlayer(bool isForward) {
  if (GameIsOver()) return;
  const double now = engine().clock().time();
  // A negative lastFindTime means no catch yet. Repeats within the cooldown are dropped, so the
  // whistle does not restart.
  if (lastFindTime >= 0 && now - lastFindTime < kCatchCooldown) return;
  lastFindTime = now;
  if (anim) anim->SetTrigger(isForward ? "ChuiShao_Zheng" : "ChuiShao");
  engine::Tweens::Kill(Trans);
  YueYuManager* m = YueYuManager::Instance();
  if (!m || !m->player) return;
  engine::Vec3 d = m->player->transform().position() - Trans->position();
  // Mirrored, so he turns his back to the prisoner; the looking-back pose then faces him.
  if (!isForward) d = {-d.x, d.y, -d.z};
  engine::Tweens::Rotate(*Trans, engine::math::ToEuler(Facing(d)), kCatchTurn).Bind(*GO);
}

void YuJing::GameEnd() {
  if (anim) anim->SetBool("CanTurnBack", false);
}

void YuJing::MoveToExitPos() {
  IsMoving = false;
  // With IsMoving already off he would stand here for good, which is why the level rules demand an
  // exit when a look-back can fall past the path's end.
  if (!exitPos) return;
  const engine::Vec3 d = exitPos->transform().position() - Trans->position();
  engine::Tweens::Rotate(*Trans, engine::math::ToEuler(Facing(d)), kExitTurn).Bind(*GO);
  // The target lies 16 times as far as the exit and the time grows with it, so he passes the exit
  // at his usual Speed: 2 units away at speed 1 means 32 units in 32 s.
  engine::Tweens::Move(*Trans, Trans->position() + d * kExitReach, kExitReach * glm::length(d) / std::max(Speed, 0.001f))
      .SetEase(engine::Ease::Linear)
      .Bind(*GO);
}

void YuJing::OnDestroyed() { StopSteps(); }

void YuJing::Register(engine::TypeRegistry& registry) {
  // Level files set these fields by the names given here, so renaming one breaks the levels that
  // use it.
  registry.Register<YuJing>()
      .Field("modelTemplate", &YuJing::modelTemplate)
      .Field("rac", &YuJing::rac)
      .Field("movePoints", &YuJing::movePoints)
      .Field("exitPos", &YuJing::exitPos)
      .Field("viewArea", &YuJing::viewArea)
      .Field("hint", &YuJing::hint)
      .Field("hintPs", &YuJing::hintPs)
      .Field("Speed", &YuJing::Speed)
      .Positive()
      .Field("turnBackTime", &YuJing::turnBackTime)
      .Field("anim", &YuJing::anim)
      .Field("curDst", &YuJing::curDst)
      .Field("IsMoving", &YuJing::IsMoving)
      .Field("IsTurnBack", &YuJing::IsTurnBack)
      .Field("index", &YuJing::index)
      .Field("isEnd", &YuJing::isEnd)
      .Field("isMoveEnd", &YuJing::isMoveEnd)
      .Method("TurnBack", &YuJing::TurnBack)
      .Method("EndTurnBack", &YuJing::EndTurnBack);
}

}  // namespace lockup
