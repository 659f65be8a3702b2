/*
 * Decides when a thrown piece counts as caught and animates the bin through its turn. Trigger
 * callbacks keep a list of the bodies inside, the fixed step times how long each has been slow,
 * and one that rests long enough goes to OnEnter. That tells the manager of the catch at once and
 * has it move on 0.6 seconds later. isShow gates the catch: it is false while the bin grows in,
 * after a catch and once the bin shrinks away.
 */
#include "game/minigames/rubbish/la_ji_tong.h"

#include <algorithm>
#include <memory>

#include "engine/content/registry.h"
#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "engine/tween/tween.h"
#include "game/minigames/rubbish/reng_ping_zi_manager.h"
#include "game/minigames/rubbish/ui_reng_zhi_tuan.h"
#include "game/screens/listeners.h"
#include "game/services/audio_manager.h"
#include "game/services/platform.h"

namespace lockup {

void LaJiTong::OnAwake() {
  if (!trigger) trigger = GO->GetComponentInChildren<TriggerListener>();
  if (!trigger) return;
  trigger->onEnter = [this](engine::Collider& c) {
    engine::Rigidbody* body = c.attachedRigidbody();
    if (!c.object().CompareTag("LaJi") || !body) return;
    // A body with several colliders can enter more than once; a single entry keeps a single timer.
    for (auto& in : inside_)
      if (in.body.get() == body) return;
    inside_.push_back({engine::Ref<engine::Rigidbody>(body), 0});
  };
  trigger->onExit = [this](engine::Collider& c) {
    engine::Rigidbody* body = c.attachedRigidbody();
    // Leaving drops the timer, so short rests on separate visits do not add up.
    std::erase_if(inside_, [body](const Inside& in) { return !in.body || in.body.get() == body; });
  };
}

void LaJiTong::FixedUpdate() {
  std::erase_if(inside_, [](const Inside& in) { return !in.body; });
  for (Inside& in : inside_) {
    // A kinematic piece, such as the one still in hand, does not count however still it is.
    const bool still = !in.body->isKinematic && glm::length(in.body->velocity()) < kRestSpeed;
    // One fast step starts the wait again. With a step of 0.02 seconds, for instance, the
    // thirteenth slow step in a row would pass kRestTime.
    in.still = still ? in.still + float(engine::Clock::kFixedStep) : 0;
    if (in.still >= kRestTime) {
      if (auto* c = in.body->object().GetComponent<engine::Collider>()) OnEnter(*c);
      // OnEnter may have cleared inside_, the list this loop walks, so the loop cannot go on.
      return;
    }
  }
}

void LaJiTong::OnEnter(engine::Collider& other) {
  if (!isShow || !other.object().CompareTag("LaJi")) return;
  RengPingZiManager* m = RengPingZiManager::Instance();
  if (!m) return;
  // Closed before anything else, so that a second piece settling during the delay is not counted
  // too.
  isShow = false;
  inside_.clear();
  AudioManager::PlayAudio("13_ZhiTuan");
  Platform::Vibrate(40, 15);
  m->Record(object().name());
  engine::Tweens::Scale(transform(), 1.05f, 0.2f).SetEase(std::make_shared<const engine::Curve>(ease));
  UIRengZhiTuan* page = m->Page();
  if (!m->IsLastLaJiTong()) {
    if (ps) {
      ps->object().SetActive(true);
      ps->Play(true);
    }
    if (page) page->ShowHintLabel();
    m->InToLaJiTong(*this);
    // Held by Ref because the piece may be destroyed before the delay is over; the callback tests
    // it.
    engine::Ref<engine::SceneObject> piece(&other.object());
    Invoke(
        [piece] {
          if (piece) piece->scene().Destroy(piece.get());
          if (RengPingZiManager* mm = RengPingZiManager::Instance()) mm->Next();
        },
        0.6f);
  } else {
    if (caiDai) {
      const engine::Transform& at = ps ? ps->transform() : transform();
      engine::Instantiate(scene(), *caiDai, at.position(), at.rotation(), &m->transform());
    }
    m->InToLaJiTong(*this);
    if (page) page->ShowHintLabel();
    Invoke(
        [] {
          if (RengPingZiManager* mm = RengPingZiManager::Instance()) mm->Next();
        },
        0.6f);
  }
}

void LaJiTong::Change() {
  highlighted_ = true;
  for (auto& part : laJiTong)
    if (part) part->SetLayer(kHighlightLayer);
  if (glow) glow->SetActive(true);
}

void LaJiTong::Revert() {
  highlighted_ = false;
  for (auto& part : laJiTong)
    if (part) part->SetLayer(0);
  if (glow) glow->SetActive(false);
}

void LaJiTong::Hide() {
  isShow = false;
  engine::Tweens::Scale(transform(), 0.0f, 0.25f).SetEase(engine::Ease::InBack).OnComplete([this] {
    object().SetActive(false);
  });
}

void LaJiTong::Show() {
  isShow = false;
  object().SetActive(true);
  transform().SetLocalScale(engine::Vec3(0));
  // Catches open only when the bin is full size. A piece that settles earlier keeps its timer and
  // is offered again each fixed step until then.
  engine::Tweens::Scale(transform(), 1.0f, 0.4f).SetEase(engine::Ease::OutBack).OnComplete([this] { isShow = true; });
}

void LaJiTong::Register(engine::TypeRegistry& registry) {
  registry.Register<LaJiTong>()
      .Field("caiDai", &LaJiTong::caiDai)
      .Field("ease", &LaJiTong::ease)
      .Field("ps", &LaJiTong::ps)
      .Field("laJiTong", &LaJiTong::laJiTong)
      .Field("trigger", &LaJiTong::trigger)
      .Field("glow", &LaJiTong::glow)
      .Field("isShow", &LaJiTong::isShow);
}

}  // namespace lockup
