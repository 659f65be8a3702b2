/*
 * Turns the events of a duel into banners, looping tweens and delayed calls on the screen's
 * objects. Init clears what an earlier run left behind and starts the timer for the dodge hint. A
 * touch reaches HideHint, which hides the visible hint after a delay, while ShowHint2 and
 * ShowUnluck take hints away at once. hasHide1 and hasHide2 keep repeated touches from queuing
 * more than one hide, and showing a hint clears its flag again. The points row belongs to
 * UIManager, so calls for it are skipped when it is absent.
 */
#include "game/minigames/duel/ui_duo_zi_dan.h"

#include "engine/content/registry.h"
#include "engine/render/particle_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/tweens.h"
#include "engine/ui/ui_fields.h"
#include "game/base/tween_extension.h"
#include "game/minigames/duel/duo_zi_dan_manager.h"
#include "game/screens/ui_main.h"
#include "game/screens/ui_manager.h"
#include "game/services/audio_manager.h"

namespace lockup {

namespace {
const engine::Vec2 kGestureFrom{-100, -50}, kGestureTo{170, -50};
constexpr float kGestureTime = 0.75f;

UIPoint* PointRow() {
  UIManager* ui = UIManager::Instance();
  return ui ? dynamic_cast<UIPoint*>(ui->uiPoint.get()) : nullptr;
}

void Hide(engine::SceneObject* o) {
  if (o) o->SetActive(false);
}

// Swells from 1 to 1.1 and back without end, because -1 sets no limit on the loops. The caller has
// to keep the tween and kill it when the object is hidden.
engine::Tween Pulse(engine::SceneObject& o) {
  return TweenExtension::SetYoyo(TweenExtension::DOScaleNew(o.transform(), 1, 1.1f, 0.8f), -1);
}
}  // namespace

// Without a parent the hand itself is returned, so callers can show or hide the result either way;
// null means there is no hand.
engine::SceneObject* UIDuoZiDan::GestureParent() const {
  if (!gesture) return nullptr;
  engine::Transform* p = gesture->transform().parent();
  return p ? &p->object() : gesture.get();
}

void UIDuoZiDan::Init() {
  UIBase::Init();
  // Timers go first, so that a hint or hide queued by an earlier run can't fire into the fresh
  // screen.
  StopAllInvokes();
  Hide(nice ? &nice->object() : nullptr);
  Hide(unluck ? &unluck->object() : nullptr);
  for (auto& o : omgs) Hide(o ? &o->object() : nullptr);
  if (UIPoint* row = PointRow()) row->Show();
  DuoZiDanManager* m = DuoZiDanManager::Instance();
  // Without a manager the row falls back to two empty points.
  ShowPoint(0, m ? m->RoundCount() : 2);
  gestureMove_.Kill();
  hintPulse_.Kill();
  hint2Pulse_.Kill();
  Hide(GestureParent());
  Hide(hint.get());
  Hide(hint2.get());
  hasHide1 = hasHide2 = false;
  Invoke([this] { ShowHint(); }, kHintAfter);
}

void UIDuoZiDan::Close() {
  UIBase::Close();
  if (UIPoint* row = PointRow()) row->Close();
}

void UIDuoZiDan::ShowPoint(int cur, int max) {
  if (UIPoint* row = PointRow()) row->ShowPoint(cur, max);
}

// "complete" sounds whether or not the screen has the banner.
void UIDuoZiDan::Pop(engine::Image* banner) {
  if (banner)
    minigame::PopBanner(banner->object(), 0.6f, true);
  else
    AudioManager::PlayAudio("complete");
}

// The banner keeps the place the screen gives it, low and clear of the falling attacker.
void UIDuoZiDan::ShowNice() { Pop(nice.get()); }

void UIDuoZiDan::ShowUnluck() {
  AudioManager::PlayAudio("lose");
  // Nothing to do now: the hints go at once.
  StopAllInvokes();
  // With the timers stopped, a dodge hint still waiting can't appear over the fall, but a queued
  // hide is dropped too. That is why the hints are hidden directly here.
  hintPulse_.Kill();
  hint2Pulse_.Kill();
  gestureMove_.Kill();
  Hide(GestureParent());
  Hide(hint.get());
  Hide(hint2.get());
  if (unluck) minigame::PopBanner(unluck->object(), kUnluckFade, false);
}

void UIDuoZiDan::ShowOmg() {
  if (omgs.empty()) return Pop(nullptr);
  // index keeps growing and the remainder picks the banner: with three banners, indexes 0, 1, 2, 3
  // show the first, second, third and first again.
  engine::Image* banner = omgs[size_t(index) % omgs.size()].get();
  ++index;
  Pop(banner);
}

void UIDuoZiDan::ShowHint() {
  hasHide1 = false;
  if (hint) {
    hint->SetActive(true);
    hintPulse_.Kill();
    hintPulse_ = Pulse(*hint);
  }
  if (engine::SceneObject* parent = GestureParent()) parent->SetActive(true);
  if (auto* rect = gesture ? gesture->GetComponent<engine::RectTransform>() : nullptr) {
    gestureMove_.Kill();
    // The hand is put back at the start before the tween is made, so each showing sweeps the full
    // way, from x -100 to 170.
    rect->SetAnchoredPosition(kGestureFrom);
    gestureMove_ = TweenExtension::SetYoyo(
        engine::UiTweens::AnchorPos(*rect, kGestureTo, kGestureTime).SetEase(engine::Ease::InOutSine), -1);
  }
}

void UIDuoZiDan::ShowHint2() {
  hasHide2 = false;
  // The two hints share their place: a dodge hint nobody touched gives way at once.
  if (hint && hint->activeSelf()) {
    hintPulse_.Kill();
    gestureMove_.Kill();
    Hide(GestureParent());
    Hide(hint.get());
  }
  if (!hint2) return;
  hint2->SetActive(true);
  hint2Pulse_.Kill();
  hint2Pulse_ = Pulse(*hint2);
}

void UIDuoZiDan::HideHint() {
  // A touch while the hint is still hidden does nothing, so it doesn't cancel the hint that is to
  // come. Further touches during the delay don't extend it.
  if (hint && hint->activeSelf() && !hasHide1) {
    hasHide1 = true;
    Invoke(
        [this] {
          hintPulse_.Kill();
          gestureMove_.Kill();
          Hide(GestureParent());
          if (hint) {
            // The pulse can be killed at any size up to 1.1, so the scale is set back to 1 for the
            // next showing.
            hint->transform().SetLocalScale(engine::Vec3(1));
            hint->SetActive(false);
          }
        },
        kHideAfter);
  }
  if (hint2 && hint2->activeSelf() && !hasHide2) {
    hasHide2 = true;
    Invoke(
        [this] {
          hint2Pulse_.Kill();
          if (hint2) {
            hint2->transform().SetLocalScale(engine::Vec3(1));
            hint2->SetActive(false);
          }
        },
        kHideAfter);
  }
}

void UIDuoZiDan::Register(engine::TypeRegistry& registry) {
  registry.Register<UIDuoZiDan>()
      .Inherits<UIBase>(registry)
      .Field("nice", &UIDuoZiDan::nice)
      .Field("unluck", &UIDuoZiDan::unluck)
      .Field("hint", &UIDuoZiDan::hint)
      .Field("omgs", &UIDuoZiDan::omgs)
      .Field("hint2", &UIDuoZiDan::hint2)
      .Field("index", &UIDuoZiDan::index)
      .Field("gesture", &UIDuoZiDan::gesture)
      .Field("hasHide1", &UIDuoZiDan::hasHide1)
      .Field("hasHide2", &UIDuoZiDan::hasHide2)
      .Method("HideHint", &UIDuoZiDan::HideHint);
}

}  // namespace lockup
