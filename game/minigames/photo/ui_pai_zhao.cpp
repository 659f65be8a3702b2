/*
 * Runs the photo screen: it draws the sketches for the order held by PaiZhaoManager, flies a new
 * photo into its slot and reveals the marks one after another. Init puts the page back to its
 * starting state and reads matchOrder, so sketches are set only for the entries present by then. A
 * press of the shutter clears the guidance first and then goes to the manager, which decides what
 * it means. The delayed steps of ShowPhoto and ShowGous hold Refs and check them again, since an
 * object may be gone when its timer or tween ends.
 */
#include "game/minigames/photo/ui_pai_zhao.h"

#include "engine/content/registry.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/tweens.h"
#include "game/base/tween_extension.h"
#include "game/minigames/photo/pai_zhao_manager.h"
#include "game/screens/ui_manager.h"

namespace lockup {

namespace {
engine::RectTransform* RectOf(engine::SceneObject* o) { return o ? o->GetComponent<engine::RectTransform>() : nullptr; }

// Where a rectangle sits in `root`'s space, for rectangles anchored and pivoted at their parents'
// centres (the slots, their cards and the viewfinder).
engine::Vec2 PlaceIn(engine::SceneObject& root, engine::SceneObject& o) {
  engine::Vec2 at{0, 0};
  // Adds up the offsets from the object to just below root. A slot at (0, -50) in a card at (100,
  // 20) gives (100, -30). Scale and rotation are not counted, and objects without a RectTransform
  // add nothing.
  for (engine::SceneObject* p = &o; p && p != &root; p = p->transform().parent() ? &p->transform().parent()->object() : nullptr)
    if (engine::RectTransform* r = RectOf(p)) at += r->anchoredPosition;
  return at;
}

// Both sides share one drawing; SetStandard mirrors it to tell them apart.
const char* SketchFor(int s) { return s == 0 ? "photo_sketch_01" : "photo_sketch_02"; }
const char* RedFor(int s) { return s == 0 ? "photo_sketch_01_error" : "photo_sketch_03_error"; }
}  // namespace

void UIPaiZhao::Init() {
  UIBase::Init();
  // With no button assigned, the hand's parent serves as the button that TryHideGesture shakes.
  if (!btn && hand && hand->transform().parent()) btn = &hand->transform().parent()->object();
  if (PaiZhaoManager* m = PaiZhaoManager::Instance())
    for (int i = 0; i < 3 && size_t(i) < m->matchOrder.size(); ++i) SetStandard(i, m->matchOrder[size_t(i)]);
  for (auto& ri : ris)
    if (ri) {
      ri->SetTexture(nullptr);
      ri->object().SetActive(false);
    }
  for (auto& red : reds)
    if (red && red->transform().parent()) red->transform().parent()->object().SetActive(false);
  for (auto& g : gous)
    if (g) g->object().SetActive(false);
  handPulse_.Kill();
  gestureMove_.Kill();
  if (hand) hand->SetActive(false);
  if (gesture) gesture->SetActive(false);
  // Comes last because in the tutorial it switches the gesture on again, which the lines above
  // have just switched off.
  ShowHint();
}

void UIPaiZhao::PaiZhao() {
  HideHint();
  if (hand) hand->SetActive(false);
  if (gesture) gesture->SetActive(false);
  handPulse_.Kill();
  gestureMove_.Kill();
  // Called after the clearing, so guidance started in answer to this press is not wiped by it.
  if (PaiZhaoManager* m = PaiZhaoManager::Instance()) m->PaiZhao();
}

void UIPaiZhao::SetStandard(int i, int s) {
  UIManager* ui = UIManager::Instance();
  // s = -1 gives an x scale of 1, the drawing as it is, and s = 1 gives -1, its mirror image. 0
  // needs its own case, since -s would flatten the sketch to no width.
  const engine::Vec3 scale = s == 0 ? engine::Vec3(1) : engine::Vec3(float(-s), 1, 1);
  auto set = [&](engine::Image* img, const char* name) {
    if (!img) return;
    img->sprite = ui ? ui->GetAtlasSprite(name) : engine::Sprite::Find(engine().Get<engine::Resources>(), name);
    img->transform().SetLocalScale(scale);
  };
  if (size_t(i) < standards.size()) set(standards[size_t(i)].get(), SketchFor(s));
  if (size_t(i) < reds.size()) set(reds[size_t(i)].get(), RedFor(s));
}

void UIPaiZhao::Swing(float fromX, float toX) {
  engine::RectTransform* r = RectOf(gesture.get());
  if (!r) return;
  // Remembered once, before the first swing moves the gesture. Only y is used later, as each swing
  // sets its own x.
  if (!gestureRestKnown_) gestureRest_ = r->anchoredPosition, gestureRestKnown_ = true;
  gestureMove_.Kill();
  gesture->SetActive(true);
  r->anchoredPosition = {fromX, gestureRest_.y};
  // Restart jumps back to fromX after each pass, so the gesture shows one direction only; a back
  // and forth loop would suggest both.
  gestureMove_ = engine::UiTweens::AnchorPos(*r, {toX, gestureRest_.y}, 1.2f)
                     .SetEase(engine::Ease::InOutSine)
                     .SetLoops(-1, engine::LoopType::Restart)
                     .Bind(*gesture);
}

void UIPaiZhao::ShowHint() {
  hasHide = false;
  pulse_.Show(hint.get());
  PaiZhaoManager* m = PaiZhaoManager::Instance();
  if (m && m->IsTutorial())
    Swing(180, -100);  // a leftward swipe
  else if (gesture)
    gesture->SetActive(false);
}

void UIPaiZhao::HideHint() {
  // hasHide lets the hint fade out once; ShowHint arms it again.
  if (hasHide || !hint || !hint->activeSelf()) return;
  hasHide = true;
  pulse_.Hide(*this, hint.get());
}

void UIPaiZhao::ShowGesture() {
  Invoke([this] { Swing(-100, 180); }, 0.8f);  // a rightward swipe
}

void UIPaiZhao::TryHideGesture() {
  // A visible gesture is the sign that guidance is running. Without it a turn ends here, and the
  // hand is never brought up.
  if (!gesture || !gesture->activeSelf()) return;
  gestureMove_.Kill();
  gesture->SetActive(false);
  if (!hand) return;
  hand->SetActive(true);
  handPulse_.Kill();
  int ends = 0;
  handPulse_ = TweenExtension::SetYoyo(TweenExtension::DOScaleNew(hand->transform(), 0.95f, 1.05f, 0.7f), -1)
                   .OnStepComplete([this, ends]() mutable {
                     // The count lives in the mutable lambda. Only every second step shakes the
                     // button, so with steps of 0.7 s that is every 1.4 s.
                     if (++ends % 2 != 0 || !btn) return;
                     engine::Tweens::ShakeScale(btn->transform(), 0.3f, 0.15f, 10, 90, true).Bind(*btn);
                   });
}

void UIPaiZhao::ShowPhoto(int index) {
  if (index < 0 || size_t(index) >= ris.size() || !ris[size_t(index)]) return;
  engine::SceneObject& slot = ris[size_t(index)]->object();
  engine::RectTransform* r = RectOf(&slot);
  if (!r) return;
  // Read before the slot is moved, and used as the place to land, so the slot must be at rest when
  // this is called.
  const engine::Vec2 home = r->anchoredPosition;
  const engine::Vec2 homeInScreen = PlaceIn(*GO, slot);
  const engine::Vec2 finder = quJingKuang ? PlaceIn(*GO, *quJingKuang) : engine::Vec2(0);
  // The slot flies from the viewfinder to its place, as if moved under the screen itself.
  const engine::Vec2 start = home + (finder - homeInScreen);
  engine::Tweens::Kill(&slot.transform());
  r->anchoredPosition = start;
  slot.transform().SetLocalScale(engine::Vec3(0));
  engine::Ref<engine::SceneObject> keep(&slot);
  TweenExtension::DOScaleNew(slot.transform(), 0, 1.5f, 0.4f)
      .SetEase(engine::Ease::OutBack)
      .OnComplete([keep, r, home] {
        if (!keep) return;
        engine::Tweens::Scale(keep->transform(), 1, 0.5f).Bind(*keep);
        engine::UiTweens::AnchorPos(*r, home, 0.5f)
            .OnComplete([keep] {
              if (!keep || !keep->transform().parent() || !keep->transform().parent()->parent()) return;
              // The card is the slot's grandparent; it shakes as the photo lands.
              engine::Transform& card = *keep->transform().parent()->parent();
              engine::Tweens::ShakeScale(card, 0.4f, 0.2f, 10, 90, true).Bind(card.object());
            })
            .Bind(*keep);
      })
      .Bind(slot);
}

void UIPaiZhao::ShowGous(const std::vector<bool>& matchArr) {
  UIManager* ui = UIManager::Instance();
  // Each verdict sets the wait for the next mark: three wrong photos are marked at 1.1, 2.0 and
  // 2.9 s. The longer wait after a wrong one leaves room for its red sketch to fade in.
  float t = kFirstMark;
  for (size_t i = 0; i < 3 && i < matchArr.size() && i < gous.size(); ++i) {
    engine::Image* mark = gous[i].get();
    const bool right = matchArr[i];
    if (mark) {
      const char* name = right ? "photo_icon_correct" : "photo_icon_error";
      mark->sprite = ui ? ui->GetAtlasSprite(name) : engine::Sprite::Find(engine().Get<engine::Resources>(), name);
      mark->SetNativeSize();
      engine::Ref<engine::Image> m(mark);
      Invoke(
          [m] {
            if (!m) return;
            m->object().SetActive(true);
            TweenExtension::DOScaleNew(m->transform(), 0.5f, 1, 0.4f).SetEase(engine::Ease::OutBack);
          },
          t);
    }
    if (!right && i < reds.size() && reds[i] && reds[i]->transform().parent()) {
      engine::Ref<engine::SceneObject> parent(&reds[i]->transform().parent()->object());
      Invoke(
          [parent] {
            if (!parent) return;
            parent->SetActive(true);
            for (engine::Graphic* g : parent->GetComponentsInChildren<engine::Graphic>(true))
              TweenExtension::DoAlpha(*g, 0, 1, kRedFade);
          },
          t + kRedDelay);
    }
    // Advanced even when the mark's image is missing, so the other marks keep their times.
    t += right ? kAfterRight : kAfterWrong;
  }
}

void UIPaiZhao::Register(engine::TypeRegistry& registry) {
  registry.Register<UIPaiZhao>()
      .Inherits<UIBase>(registry)
      .Field("standards", &UIPaiZhao::standards)
      .Field("reds", &UIPaiZhao::reds)
      .Field("ris", &UIPaiZhao::ris)
      .Field("hint", &UIPaiZhao::hint)
      .Field("gous", &UIPaiZhao::gous)
      .Field("quJingKuang", &UIPaiZhao::quJingKuang)
      .Field("hand", &UIPaiZhao::hand)
      .Field("gesture", &UIPaiZhao::gesture)
      .Field("btn", &UIPaiZhao::btn)
      .Field("hasHide", &UIPaiZhao::hasHide)
      .Method("PaiZhao", &UIPaiZhao::PaiZhao);
}

}  // namespace lockup
