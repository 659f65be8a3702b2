/*
 * Carries one inmate from spawning to payment. Init builds his model and starts the glancing
 * timers, and the manager then feeds him time through AddProgress in the frames he is under the
 * reticle. Passing progressTime runs Finish once, which has the player throw the cash and
 * schedules the rest of his exit from the moment it lands. The manager reads Progress to count him
 * as paid, even after his object is switched off.
 */
#include "game/minigames/money/yu_you_ctrl.h"

#include "engine/anim/animator.h"
#include "engine/content/registry.h"
#include "engine/content/template.h"
#include "engine/core/random.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/skinned_mesh_renderer.h"
#include "game/base/extensions.h"
#include "game/minigames/money/player_ctrl.h"
#include "game/minigames/money/zhao_yu_you_manager.h"
#include "game/services/audio_manager.h"
#include "game/services/platform.h"

namespace lockup {

namespace {
// After the bundle lands: the cheer, the puff, the model gone, the inmate gone.
constexpr float kDisappearAfter = 1.5f, kHideAfter = 1.75f, kGoneAfter = 2;

void PlayEffect(engine::ParticleSystem* ps) {
  if (!ps) return;
  ps->object().SetActive(true);
  ps->Play(true);
}
}  // namespace

engine::Vec3 YuYouCtrl::Center() const { return transform().position() + engine::Vec3(0, kCenterHeight, 0); }

bool YuYouCtrl::BodyBounds(engine::Bounds& out) const {
  engine::SceneObject* body = model.get();
  if (!body || !body->activeInHierarchy()) return false;
  bool any = false;
  auto add = [&](const engine::Renderable& r) {
    engine::Bounds b;
    if (!r.GetWorldBounds(b)) return;
    // The first box replaces whatever the caller passed in, and later ones extend it. When nothing
    // is drawn, out is left untouched.
    if (any) out.Encapsulate(b);
    else out = b;
    any = true;
  };
  for (auto* r : body->GetComponentsInChildren<engine::SkinnedMeshRenderer>()) add(*r);
  for (auto* r : body->GetComponentsInChildren<engine::MeshRenderer>()) add(*r);
  return any;
}

void YuYouCtrl::Start() { Init(); }

void YuYouCtrl::Init() {
  // Init is public and Start calls it too; a second run would add another model and a second pair
  // of timers.
  if (hasInited) return;
  hasInited = true;
  if (modelTemplate) {
    if (engine::SceneObject* m = engine::Instantiate(scene(), *modelTemplate, Trans)) {
      TransformExtension::SetParentAndReset(m->transform(), Trans);
      model = m;
      anima = m->GetComponent<engine::Animator>();
      if (!anima) anima = m->GetComponentInChildren<engine::Animator>(true);
      if (anima && rac) anima->SetRuntimeAnimatorController(rac.ptr);
    }
  } else {
    engine::log::Error("YuYouCtrl on ", GO->name(), ": no model template");
  }
  // Glances about now and then: "See" from s every P seconds, off again a second or two later.
  engine::Random& rnd = engine().random();
  const float period = rnd.Value() > 0.5f ? 3.3333f : 6.6667f;
  const float start = rnd.Range(1.0f, 5.0f);
  // Off comes one to two seconds after on, and both repeat with the same period, so the gap holds.
  // With start 2, off 3.5 and period 3.3333 he looks from 2 to 3.5, then from about 5.33 to 6.83.
  // The gap is shorter than either period, so off falls before the next on.
  const float off = start + 1 + rnd.Range(0.0f, 1.0f);
  InvokeRepeating(
      [this] {
        if (anima) anima->SetBool("See", true);
      },
      start, period);
  InvokeRepeating(
      [this] {
        if (anima) anima->SetBool("See", false);
      },
      off, period);
}

void YuYouCtrl::AddProgress(float time) {
  // The time is kept when the reticle leaves him, so he goes on from where he stopped. With the
  // default progressTime of 4 the halfway cue comes at 2 seconds.
  curProgressTime += time;
  if (!isMid && curProgressTime >= progressTime * 0.5f) {
    isMid = true;
    AudioManager::PlayAudio("16_GuanChaOK", 1);
    Platform::Vibrate(30, 10);
  }
  if (!isEnd && curProgressTime > progressTime) {
    // Set before Finish, so further time cannot pay him twice.
    isGray = isEnd = true;
    Finish();
  }
}

void YuYouCtrl::Finish() {
  Platform::Vibrate(30, 10);
  isFinish = true;
  ZhaoYuYouManager* m = ZhaoYuYouManager::Instance();
  if (m) {
    m->yuYouCount += 1;
    if (m->player) m->player->ShootMoney(*this);
  }
  PlayEffect(successPS.get());
  // The delays below start from the landing. With a flight of 2 seconds he cheers at 2, the puff
  // plays at 3.5, the model vanishes inside it at 3.75 and the object goes at 4.
  const float fly = m && m->player ? m->player->cashFlyTime : 2;
  Invoke(
      [this] {
        if (anima) anima->SetTrigger("Win");
      },
      fly);
  Invoke([this] { PlayEffect(disappearPS.get()); }, fly + kDisappearAfter);
  Invoke(
      [this] {
        if (model) model->SetActive(false);
      },
      fly + kHideAfter);
  Invoke(
      [this] {
        // Looked up again instead of captured, because the manager may be gone when this runs
        // seconds later.
        ZhaoYuYouManager* manager = ZhaoYuYouManager::Instance();
        if (manager && manager->player) manager->player->HideCash();
        GO->SetActive(false);
      },
      fly + kGoneAfter);
}

void YuYouCtrl::Shen() {
  if (anima) anima->SetBool("ShenShou", true);
}

void YuYouCtrl::Suo() {
  if (anima) anima->SetBool("ShenShou", false);
}

// The glancing timers and the exit steps capture this, so none may run after the object is
// destroyed.
void YuYouCtrl::OnDestroyed() { StopAllInvokes(); }

void YuYouCtrl::Register(engine::TypeRegistry& registry) {
  registry.Register<YuYouCtrl>()
      .Field("modelTemplate", &YuYouCtrl::modelTemplate)
      .Field("rac", &YuYouCtrl::rac)
      .Field("progressTime", &YuYouCtrl::progressTime)
      .Positive()
      .Field("successPS", &YuYouCtrl::successPS)
      .Field("disappearPS", &YuYouCtrl::disappearPS)
      .Field("anima", &YuYouCtrl::anima)
      .Field("curProgressTime", &YuYouCtrl::curProgressTime)
      .Field("isMid", &YuYouCtrl::isMid)
      .Field("isGray", &YuYouCtrl::isGray)
      .Field("isEnd", &YuYouCtrl::isEnd)
      .Field("isFinish", &YuYouCtrl::isFinish)
      .Field("hasInited", &YuYouCtrl::hasInited);
}

}  // namespace lockup
