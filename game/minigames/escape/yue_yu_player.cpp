/*
 * Moves the prisoner with tweens, drives his animations and reports to YueYuManager. A finished
 * run leads to NextLightArea or Win; a finished losing step calls GameOver, which comes back here
 * as Lose. Win and Lose both wait kResultDelay seconds before calling the manager's Finish. The
 * tween in s is killed before a new move and on a loss, and isLose is set by a win as well, so
 * either outcome blocks further moves and a second result.
 */
#include "game/minigames/escape/yue_yu_player.h"

#include "engine/anim/animator.h"
#include "engine/content/registry.h"
#include "engine/content/template.h"
#include "game/base/extensions.h"
#include "game/flow/global.h"
#include "game/minigames/escape/yue_yu_manager.h"
#include "game/screens/ui_manager.h"
#include "game/services/audio_manager.h"
#include "game/services/flurry.h"

namespace lockup {

namespace {
constexpr const char* kSteps = "jiao-01";
constexpr float kStepsVolume = 0.5f;
constexpr float kLoseSoundDelay = 0.5f;
constexpr float kResultDelay = 2;
constexpr float kWinTurn = 0.4f;

void LogOutcome(int value) {
  if (Global* g = Global::Instance()) Flurry::LogEvent("YueYu", g->CurLevelName, value);
}
}  // namespace

engine::Transform* YueYuPlayer::Model() const {
  return Trans && Trans->childCount() > 0 ? Trans->GetChild(0) : nullptr;
}

// Hidden on the left he steps to his right, and the other way round. The axes are those of the
// root, which Run does not turn.
engine::Vec3 YueYuPlayer::OutOfCover() const {
  return Trans->position() + (isLeft ? Trans->right() : -Trans->right()) * sideOffset;
}

// With sideOffset 1, speed 3 and 5 units left after the step, this gives (1 + 5) / 3 = 2 seconds.
float YueYuPlayer::MoveTime(engine::Vec3 nextPos) const {
  return (sideOffset + glm::length(nextPos - OutOfCover())) / std::max(speed, 0.001f);
}

// Works once; a later call returns early and keeps the first side.
void YueYuPlayer::Init(bool left) {
  if (hasInited) return;
  hasInited = true;
  if (modelTemplate) {
    if (engine::SceneObject* model = engine::Instantiate(scene(), *modelTemplate, Trans)) {
      TransformExtension::SetParentAndReset(model->transform(), Trans);
      // Model() takes the first child, so the new model has to be put ahead of the others.
      model->transform().SetAsFirstSibling();
      anim = model->GetComponent<engine::Animator>();
      if (!anim) anim = model->GetComponentInChildren<engine::Animator>(true);
      if (anim && rac) anim->SetRuntimeAnimatorController(rac.ptr);
    }
  } else {
    engine::log::Error("YueYuPlayer on ", GO->name(), ": no model template");
  }
  isLeft = left;
  if (anim) {
    anim->SetBool("IsLeft", isLeft);
    anim->Play(isLeft ? "HideLeft" : "HideRight", 0, 0);
  }
}

// Turns just the model. The height difference is dropped so he does not tilt, and a near-zero
// direction is skipped because it cannot be normalized.
void YueYuPlayer::Run(engine::Vec3 nextPos) {
  if (anim) anim->SetTrigger("Run");
  if (engine::Transform* model = Model()) {
    engine::Vec3 d = nextPos - Trans->position();
    d.y = 0;
    if (glm::dot(d, d) > 1e-6f) model->SetRotation(engine::math::LookRotation(glm::normalize(d)));
  }
}

void YueYuPlayer::FaceForward() {
  if (engine::Transform* model = Model()) model->SetLocalRotation(engine::Quat(1, 0, 0, 0));
}

// Two legs, out of cover and then on to the spot, each timed as length / speed. With linear easing
// his pace stays the same across the corner: at speed 3, 1 unit takes 1/3 s and 5 units take 5/3
// s.
void YueYuPlayer::MoveToNext(engine::Vec3 nextPos, bool isLast, bool isGetKey) {
  if (isLose) return;
  AudioManager::PlayAudio(kSteps, kStepsVolume, 0, true);
  IsMoving = true;
  // Worked out before the tween starts, since OutOfCover depends on the present position and side.
  const engine::Vec3 out = OutOfCover();
  const float v = std::max(speed, 0.001f);
  s.Kill();
  engine::Sequence seq = engine::Tweens::NewSequence();
  seq.Append(engine::Tweens::Move(*Trans, out, sideOffset / v).SetEase(engine::Ease::Linear));
  seq.Append(engine::Tweens::Move(*Trans, nextPos, glm::length(nextPos - out) / v).SetEase(engine::Ease::Linear));
  seq.Bind(*GO);
  seq.OnComplete([this, isLast, isGetKey] {
    AudioManager* audio = AudioManager::Instance();
    if (audio) audio->StopSound(kSteps);
    if (isLast) {
      FaceForward();  // the win's half turn then faces him to the camera
      Win();
    } else {
      // Flipped on arrival, so both the hiding pose and the next step out use the new side.
      isLeft = !isLeft;
      if (anim) {
        anim->SetBool("IsLeft", isLeft);
        anim->SetTrigger("Hide");
      }
      if (YueYuManager* m = YueYuManager::Instance()) m->NextLightArea();
      FaceForward();
    }
    IsMoving = false;
    if (isGetKey)
      if (YueYuManager* m = YueYuManager::Instance()) m->Getkey();
  });
  s = seq;
  Run(nextPos);
}

// He faces the next spot but just steps out of cover. The manager's GameOver then calls Lose,
// which stops the step sound and ends the move.
void YueYuPlayer::MoveToLose(engine::Vec3 nextPos) {
  if (isLose) return;
  AudioManager::PlayAudio(kSteps, kStepsVolume, 0, true);
  IsMoving = true;
  s.Kill();
  s = engine::Tweens::Move(*Trans, OutOfCover(), sideOffset / std::max(speed, 0.001f))
          .SetEase(engine::Ease::Linear)
          .Bind(*GO)
          .OnComplete([] {
            if (YueYuManager* m = YueYuManager::Instance()) m->GameOver();
          });
  Run(nextPos);
}

void YueYuPlayer::Lose(bool force) {
  // Comes before the isLose check so that the steps fall silent on a repeated call too.
  if (AudioManager* audio = AudioManager::Instance()) audio->StopSound(kSteps);
  if (isLose) return;
  // hideIndex is one ahead of the runs begun: a loss before any run logs 0, one during the first
  // run logs 1.
  if (YueYuManager* m = YueYuManager::Instance()) LogOutcome(m->hideIndex - 1);
  isLose = true;
  FaceForward();
  if (force) {
    if (anim) anim->SetTrigger("ForceLose");
    Global::lockFailed = true;
    AudioManager::PlayAudio("failed");
  } else {
    if (anim) anim->SetTrigger("Lose");
    // A catch holds back the failure flag and sound for half a second, while a timeout sets them
    // at once.
    Invoke(
        [] {
          Global::lockFailed = true;
          AudioManager::PlayAudio("failed");
        },
        kLoseSoundDelay);
  }
  // Stops him where he is, in case the loss came in the middle of a run.
  s.Kill();
  IsMoving = false;
  Invoke(
      [] {
        // The manager is looked up again when the delay ends, as it may be gone by then.
        if (YueYuManager* m = YueYuManager::Instance()) m->Finish(false);
      },
      kResultDelay);
}

void YueYuPlayer::Win() {
  if (AudioManager* audio = AudioManager::Instance()) audio->StopSound(kSteps);
  if (isLose) return;
  YueYuManager* m = YueYuManager::Instance();
  // The last run has already raised hideIndex past the last index, so with 5 points a win logs 5.
  if (m) LogOutcome(m->hideIndex);
  isLose = true;
  if (anim) anim->SetTrigger("Win");
  if (m) m->GameWin();
  if (engine::Transform* model = Model())
    engine::Tweens::LocalRotate(*model, {0, 180, 0}, kWinTurn, engine::RotateMode::LocalAxisAdd).Bind(model->object());
  if (UIManager* ui = UIManager::Instance()) ui->ShowSuccessPS();
  Invoke(
      [] {
        if (YueYuManager* manager = YueYuManager::Instance()) manager->Finish(true);
      },
      kResultDelay);
}

void YueYuPlayer::TryLook() {
  if (!IsMoving && anim) anim->SetTrigger("Look");
}

void YueYuPlayer::Hide() {
  if (anim) anim->SetTrigger("Hide");
}

// The steps are played by the audio manager, so destroying him during a run has to stop them here.
void YueYuPlayer::OnDestroyed() {
  if (AudioManager* audio = AudioManager::Instance()) audio->StopSound(kSteps);
}

void YueYuPlayer::Register(engine::TypeRegistry& registry) {
  registry.Register<YueYuPlayer>()
      .Field("modelTemplate", &YueYuPlayer::modelTemplate)
      .Field("rac", &YueYuPlayer::rac)
      .Field("speed", &YueYuPlayer::speed)
      .Positive()
      .Field("sideOffset", &YueYuPlayer::sideOffset)
      .Field("anim", &YueYuPlayer::anim)
      .Field("IsMoving", &YueYuPlayer::IsMoving)
      .Field("hasInited", &YueYuPlayer::hasInited)
      .Field("isLeft", &YueYuPlayer::isLeft)
      .Field("isLose", &YueYuPlayer::isLose);
}

}  // namespace lockup
