/*
 * Drives one figure of the match, either as a runner on the course or as the thrower at the spot.
 * RunToIndex or SetToIndex puts it in a lane; while isMoving is set, FixedUpdate advances it in
 * the frame of Base until it passes the far line or OnTriggerEnter finds a ball that counts.
 * RunToStartPoint or SetToStartPoint readies the thrower instead and, after a short delay, tells
 * the manager that shooting may start. Results go out through onRun, onWin and onDead, and through
 * the screen that the manager holds.
 */
#include "game/minigames/dodgeball/runner.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animator.h"
#include "engine/content/registry.h"
#include "engine/content/template.h"
#include "engine/core/clock.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "engine/tween/tween.h"
#include "game/base/extensions.h"
#include "game/minigames/dodgeball/ui_za_lan_qiu.h"
#include "game/minigames/dodgeball/za_ren_cam_ctrl.h"
#include "game/minigames/dodgeball/za_ren_manager.h"
#include "game/services/audio_manager.h"
#include "game/services/platform.h"

namespace lockup {

namespace {
constexpr float kModelDrop = -0.5f, kModelScale = 0.5f, kHeldBallScale = 0.7f, kEffectScale = 0.5f;
constexpr float kArrowHeight = 0.85f;
// A pace of 4 units a second. The callers cap the time, so a long walk is covered faster.
constexpr float kWalkPace = 0.25f;  // seconds per unit walked to a lane start or the spot
constexpr float kSlide = 2, kSlideTime = 0.7f;
constexpr float kReadyDelay = 0.4f;
constexpr float kDeathDelay = 2;
// The camera's lean when the thrower's match ends, from its placed view.
const engine::Vec3 kFinishCamMove{0.26999998f, -1.1900005f, -0.119999886f};
const engine::Vec3 kFinishCamTurn{-0.4f, 0, 0};

// Null when there is no manager or it holds no screen, so callers test the result.
UIZaLanQiu* Screen() {
  ZaRenManager* m = ZaRenManager::Instance();
  return m ? m->uiZaLanQiu.get() : nullptr;
}
// Without a manager the match counts as throwing mode.
bool ThrowingMode() {
  ZaRenManager* m = ZaRenManager::Instance();
  return !m || m->isShooting;
}
engine::Vec3 Flat(engine::Vec3 v) {
  v.y = 0;
  return v;
}
}  // namespace

// Init has to come first because it finds anim. The random start time keeps several figures from
// animating in step. With the default speed of 1.5, the player runs at 1.2 and the others at 1.5.
void Runner::Start() {
  Init();
  if (anim) {
    const engine::AnimatorStateInfo state = anim->GetCurrentAnimatorStateInfo(0);
    if (state.valid()) anim->Play(state.name, 0, engine().random().Value());
  }
  fSpeed = isPlayer ? kPlayerSpeedFactor * speed : speed;
}

// Called from Start and from both walking methods, so whichever comes first builds the model. The
// flag is set before the work, so a missing template is reported once and not tried again.
void Runner::Init() {
  if (hasInited) return;
  hasInited = true;
  engine::SceneObject* model = modelTemplate ? engine::Instantiate(scene(), *modelTemplate, Trans) : nullptr;
  if (!model) {
    engine::log::Error("Runner on ", GO->name(), ": no model template");
    return;
  }
  TransformExtension::SetParentAndReset(model->transform(), Trans);
  model->transform().SetLocalPosition({0, kModelDrop, 0});
  model->transform().SetLocalScale(engine::Vec3(kModelScale));
  anim = model->GetComponent<engine::Animator>();
  if (!anim) anim = model->GetComponentInChildren<engine::Animator>(true);
  if (anim && rac) anim->SetRuntimeAnimatorController(rac.ptr);
  if (lanQiu) {
    if (engine::Transform* hand = TransformExtension::FindInChlidren(model->transform(), "Bone001")) {
      TransformExtension::SetParentAndReset(lanQiu->transform(), hand);
      lanQiu->transform().SetLocalScale(engine::Vec3(kHeldBallScale));
    } else {
      engine::log::Error("Runner on ", GO->name(), ": the model has no Bone001 to hold the ball");
    }
  }
}

// In this frame z is the distance down the course and x the offset from its middle. Without a Base
// the world position is returned.
engine::Vec3 Runner::BasePos() const {
  if (!Base) return transform().position();
  return Base->transform().InverseTransformPoint(transform().position());
}

// With runDst 21 and z 10, the player is at 10/20 = 0.5 and another runner at 10/21. A start
// behind the line has a negative z and reads as 0.
float Runner::CurProgress() const {
  if (!isRunner) return 0;
  const float length = isPlayer ? runDst - 1 : runDst;
  if (length <= 0) return 0;
  return std::clamp(BasePos().z / length, 0.0f, 1.0f);
}

void Runner::Trigger(const char* name) {
  if (anim) anim->SetTrigger(name);
}

// Height is dropped so the figure stays upright. A vector too short to give a direction, as when
// the target is where it already stands, leaves the heading as it is.
void Runner::Face(const engine::Vec3& forward) {
  const engine::Vec3 f = Flat(forward);
  if (glm::length(f) > 1e-5f) transform().SetForward(f);
}

void Runner::StopTweens() { engine::Tweens::Kill(&transform()); }

void Runner::ShowArrow() {
  if (!arrow) return;
  arrow->SetActive(true);
  TransformExtension::SetLocalPosY(arrow->transform(), kArrowHeight);
  isShowArrow = true;
}

// In running mode this does nothing, so a shown arrow stays.
void Runner::HideArrow() {
  if (!ThrowingMode() || !arrow) return;
  arrow->SetActive(false);
  isShowArrow = false;
}

// Gives the arrow the camera's own heading every frame, so it looks the same from wherever the
// camera stands.
void Runner::Update() {
  if (!isShowArrow || !arrow) return;
  ZaRenManager* m = ZaRenManager::Instance();
  if (m && m->camCtrl) arrow->transform().SetForward(m->camCtrl->transform().forward());
}

// Walks to a lane and returns the walking time. Lanes lie one unit apart: index 0 is at x -1.5,
// index 3 at 1.5. The run itself begins only with StartMove.
float Runner::RunToIndex(int index, engine::SceneObject& startPoint, float dst) {
  Init();
  runDst = dst;
  isRunner = true;
  Base = &startPoint;
  IndexPos = startPoint.transform().TransformPoint(
      {float(index) - 1.5f, kHeight, engine().random().Range(-1.0f, 1.0f)});
  // 6 units take 1.5 s; from 8 units on, the walk takes 2 s.
  const float duration = std::clamp(glm::length(IndexPos - transform().position()) * kWalkPace, 0.0f, 2.0f);
  Face(IndexPos - transform().position());
  engine::Tweens::Move(transform(), IndexPos, duration)
      .SetEase(engine::Ease::Linear)
      .SetUpdate(engine::UpdateType::Fixed)
      .OnComplete([this] {
        if (onRun) onRun();
      });
  Trigger("Run");
  return duration;
}

// Steps follow one another: walk, "Ready" on arrival, then kReadyDelay later the start of shooting
// and the ball in the hand.
void Runner::RunToStartPoint(engine::SceneObject& startPoint) {
  Init();
  isRunner = false;
  Base = &startPoint;
  const engine::Vec3 spot = startPoint.transform().TransformPoint({-0.3f, kHeight, -0.3f});
  const float duration = std::clamp(glm::length(spot - transform().position()) * kWalkPace, 0.0f, 1.0f);
  Face(spot - transform().position());
  engine::Tweens::Move(transform(), spot, duration)
      .SetEase(engine::Ease::Linear)
      .SetUpdate(engine::UpdateType::Fixed)
      .OnComplete([this] {
        if (ThrowingMode())
          if (UIZaLanQiu* ui = Screen()) ui->ShowShoot();
        Trigger("Ready");
        // ShootStart is called before ShowLanQiu, which does nothing until the manager's IsStart
        // holds.
        Invoke(
            [this] {
              if (ZaRenManager* m = ZaRenManager::Instance()) m->ShootStart();
              ShowLanQiu();
            },
            kReadyDelay);
      });
  // The turn along the course is delayed by the walking time, so the figure faces its path until
  // it arrives.
  const engine::Vec3 along = engine::math::ToEuler(engine::math::LookRotation(Flat(startPoint.transform().forward())));
  engine::Tweens::Rotate(transform(), along, 0.2f).SetDelay(duration).SetUpdate(engine::UpdateType::Fixed);
  Trigger("Run");
}

void Runner::FixedUpdate() {
  if (!isMoving || !Base) return;
  const engine::Transform& base = Base->transform();
  dir = sSpeed * base.right() + fSpeed * base.forward();
  // The step is taken in the course frame so that the side limit holds however the course is
  // turned: a step to x 4.02 ends at 4, while z goes on unchanged.
  engine::Vec3 local = base.InverseTransformPoint(transform().position() + dir * float(engine::Clock::kFixedStep));
  local.x = std::clamp(local.x, -kSideLimit, kSideLimit);
  transform().SetPosition(base.TransformPoint(local));
  // Turns a tenth of the way towards the movement each step, so steering bends the heading
  // gradually.
  Face(engine::math::Lerp(transform().forward(), dir, 0.1f));
  // With runDst 20 the player wins beyond 19, the others beyond 20. Win clears isMoving, which
  // keeps the check from firing again on the next step.
  const float line = isPlayer ? runDst - 1 : runDst;
  if (BasePos().z > line) Win();
}

// Until isMoving is set, FixedUpdate leaves the figure in place and OnTriggerEnter ignores balls,
// so nobody is knocked out while walking to a lane.
void Runner::StartMove() {
  isMoving = true;
  Trigger("Run");
}

// onWin runs while isMoving is still true. Afterwards the runner turns to face back towards the
// start.
void Runner::Win() {
  if (onWin) onWin();
  isMoving = false;
  Trigger("Win");
  if (Base) {
    const engine::Vec3 back = engine::math::ToEuler(engine::math::LookRotation(-Flat(Base->transform().forward())));
    engine::Tweens::Rotate(transform(), back, 0.4f);
  }
}

// Returns null when there is no template, it can't be instantiated or it has no particle system,
// so callers must allow for an empty result.
engine::ParticleSystem* Runner::Effect(const engine::Asset<engine::Template>& tpl, const engine::Vec3& at) {
  if (!tpl) return nullptr;
  // Beside the runner, not under it: the effect plays on after the runner is gone.
  engine::Transform* level = &transform().root();
  engine::SceneObject* fx = engine::Instantiate(scene(), *tpl, at, engine::math::Identity(), level);
  if (!fx) return nullptr;
  fx->transform().SetLocalScale(engine::Vec3(kEffectScale));
  auto* ps = fx->GetComponent<engine::ParticleSystem>();
  if (!ps) ps = fx->GetComponentInChildren<engine::ParticleSystem>(true);
  if (ps) ps->Play(true);
  return ps;
}

void Runner::OnTriggerEnter(engine::Collider& other) {
  engine::SceneObject& ballObject = other.object();
  // The destroying check keeps a ball already spent on one runner from knocking out another.
  if (!isMoving || !ballObject.CompareTag("LanQiu") || ballObject.destroying()) return;
  engine::Rigidbody* body = other.attachedRigidbody();
  const engine::Vec3 at = body ? body->position() : other.transform().position();
  const engine::Vec3 velocity = body ? body->velocity() : engine::Vec3(0);
  // Either test is enough: a level ball at 0.76 counts, and so does one at 0.7 dropping at 1.5,
  // but not one at 0.7 dropping at 0.9. For a ball of mass 1, the push of -1.2 times its velocity
  // leaves it rolling back at a fifth of its speed.
  if (!(at.y > kHitHeight || std::fabs(velocity.y) > kHitFallSpeed)) {
    // A low ball rolling along the ground bounces off the feet.
    if (body) body->AddForce(kRollBack * velocity, engine::ForceMode::Impulse);
    return;
  }
  AudioManager::PlayAudio("15_LanQiuPengZhuang", 1);
  Platform::Vibrate(40, 15);
  // Cleared before the slide begins, since FixedUpdate would otherwise move the runner against the
  // tween. It also makes later balls pass through.
  isMoving = false;
  if (Base)
    engine::Tweens::Move(transform(), transform().position() + Flat(Base->transform().forward()) * kSlide, kSlideTime)
        .SetEase(engine::Ease::OutQuad);
  ZaRenManager* m = ZaRenManager::Instance();
  if (m) mingZhongYanWu = Effect(m->lanQiuMingZhong, at);
  ballObject.SetActive(false);
  scene().Destroy(&ballObject);
  Dead();
  // The player's own knockout shows its banner in either mode; another runner's is cheered only
  // when the player is the one throwing.
  if (UIZaLanQiu* ui = Screen()) {
    if (isPlayer)
      ui->ShowUnluck();
    else if (ThrowingMode())
      ui->ShowNice();
  }
}

// IsDead is set before onDead, so the callback already sees it. The object stays for kDeathDelay,
// which leaves time for the slide and the fall.
void Runner::Dead() {
  IsDead = true;
  if (onDead) onDead();
  Trigger("Dead");
  if (UIZaLanQiu* ui = Screen()) ui->RunnerDead(runnerIndex);
  Invoke(
      [this] {
        // The burst was left where the ball struck; it is moved to the runner's resting place and
        // replayed as the figure vanishes.
        if (engine::ParticleSystem* fx = mingZhongYanWu.get()) {
          fx->transform().SetPosition(transform().position());
          fx->Play(true);
        }
        GO->SetActive(false);
      },
      kDeathDelay);
}

void Runner::Reng() { Trigger("Reng"); }
void Runner::Ready() { Trigger("Ready"); }
void Runner::Run() { Trigger("Run"); }

// Empties the hand after a throw and refills it 0.4 s later, provided ShowLanQiu's conditions hold
// by then.
void Runner::HideLanQiu() {
  if (lanQiu) lanQiu->SetActive(false);
  Invoke([this] { ShowLanQiu(); }, 0.4f);
}

void Runner::ShowLanQiu() {
  ZaRenManager* m = ZaRenManager::Instance();
  if (!m || !m->IsStart() || !lanQiu) return;
  lanQiu->SetActive(true);
  // The puff is created at the first showing and replayed at later ones.
  if (engine::ParticleSystem* fx = yanWu.get())
    fx->Play(true);
  else
    yanWu = Effect(m->lanQiuShengCheng, lanQiu->transform().position());
}

// Thrower's ending, skipped in running mode. The puff starts 0.25 s before the ball disappears and
// so covers it.
void Runner::PlayShootFinish(bool isWin) {
  if (!ThrowingMode()) return;
  if (yanWu) yanWu->Play(true);
  Invoke(
      [this] {
        if (lanQiu) lanQiu->SetActive(false);
      },
      0.25f);
  Trigger(isWin ? "Win" : "Lose");
  engine::Tweens::LocalRotate(transform(), {0, 180, 0}, 0.5f, engine::RotateMode::LocalAxisAdd);
  ZaRenManager* m = ZaRenManager::Instance();
  if (m && m->camCtrl) {
    engine::Transform& cam = m->camCtrl->transform();
    // The offsets are added to the camera's present pose, so the final view depends on where it
    // stands when this is called.
    m->camCtrl->MoveToTrans(cam.localPosition() + kFinishCamMove, cam.localEulerAngles() + kFinishCamTurn, 1);
  }
}

// Readies the thrower where it stands, without a walk.
void Runner::SetToStartPoint(engine::SceneObject& startPoint) {
  isRunner = false;
  Base = &startPoint;
  if (anim) anim->Play("Ready", 0, 0);
  if (lanQiu) lanQiu->SetActive(false);
  Invoke(
      [this] {
        if (ZaRenManager* m = ZaRenManager::Instance()) m->ShootStart();
        ShowLanQiu();
      },
      kReadyDelay);
  // Tweens must stop before Face, or a turn still under way would overwrite the new heading.
  StopTweens();
  Face(startPoint.transform().forward());
}

// Restart without a walk. A runner already out or still on the course is marked dead and hidden,
// without onDead or a word to the screen; otherwise it is placed in its lane, behind the start
// line, and runs at once.
void Runner::SetToIndex(int index, engine::SceneObject& startPoint, float dst) {
  if (IsDead || isMoving) {
    IsDead = true;
    isMoving = false;
    GO->SetActive(false);
    return;
  }
  StopTweens();
  runDst = dst;
  isRunner = true;
  Base = &startPoint;
  IndexPos = startPoint.transform().TransformPoint(
      {float(index) - 1.5f, kHeight, engine().random().Range(kRestartFar, kRestartNear)});
  Face(startPoint.transform().forward());
  transform().SetPosition(IndexPos);
  if (anim) anim->Play("Run", 0, 0);
  isMoving = true;
}

// The effects hang under the level's root, not under this object, so they have to be destroyed
// separately.
void Runner::OnDestroyed() {
  mingZhongYanWu = Tools::DestroyGO(mingZhongYanWu.get());
  yanWu = Tools::DestroyGO(yanWu.get());
}

// Base, the callbacks and the two effects are left out, as they are set only while the match runs.
// Positive applies to speed, the field named just before it.
void Runner::Register(engine::TypeRegistry& registry) {
  registry.Register<Runner>()
      .Field("arrow", &Runner::arrow)
      .Field("modelTemplate", &Runner::modelTemplate)
      .Field("rac", &Runner::rac)
      .Field("isPlayer", &Runner::isPlayer)
      .Field("lanQiu", &Runner::lanQiu)
      .Field("speed", &Runner::speed)
      .Positive()
      .Field("isShowArrow", &Runner::isShowArrow)
      .Field("fSpeed", &Runner::fSpeed)
      .Field("sSpeed", &Runner::sSpeed)
      .Field("anim", &Runner::anim)
      .Field("isMoving", &Runner::isMoving)
      .Field("dir", &Runner::dir)
      .Field("isRunner", &Runner::isRunner)
      .Field("hasInited", &Runner::hasInited)
      .Field("IsDead", &Runner::IsDead)
      .Field("IndexPos", &Runner::IndexPos)
      .Field("runnerIndex", &Runner::runnerIndex)
      .Field("runDst", &Runner::runDst);
}

}  // namespace lockup
