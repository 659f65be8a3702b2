#include "game/minigames/slap/ui_da_er_guang.h"

#include <algorithm>

#include "engine/content/registry.h"
#include "engine/render/particle_system.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_fields.h"
#include "game/base/tween_extension.h"
#include "game/minigames/slap/left_right_pointer.h"
#include "game/services/audio_manager.h"

namespace lockup {

void UIDaErGuang::Init() {
  UIBase::Init();
  if (zhiZhen) zhiZhen->SetActive(true);
  for (engine::Image* banner : {unluck.get(), good.get(), perfect.get()})
    if (banner) banner->object().SetActive(false);
  ShowHint();
  SetBiaoPan(0);
  for (auto* side : {&bloodPs1, &bloodPs2})
    for (auto& ps : *side)
      if (ps) ps->object().SetActive(false);
}

void UIDaErGuang::SetBiaoPan(int index) {
  if (!biaoPanImage || biaoPanArr.empty()) return;
  const int last = int(biaoPanArr.size()) - 1;
  biaoPanImage->sprite = biaoPanArr[size_t(std::clamp(index, 0, last))];
}

void UIDaErGuang::ShowHint() {
  hasHide = false;
  if (!hint) return;
  hint->SetActive(true);
  hintPulse_.Kill();
  hintPulse_ = TweenExtension::SetYoyo(TweenExtension::DOScaleNew(hint->transform(), 1, 1.1f, 0.8f), -1);
}

void UIDaErGuang::HideHint() {
  if (hasHide) return;
  hasHide = true;
  Invoke(
      [this] {
        hintPulse_.Kill();
        if (hint) {
          hint->transform().SetLocalScale(engine::Vec3(1));
          hint->SetActive(false);
        }
      },
      0.5f);
}

void UIDaErGuang::ShowOmg(int atk) {
  engine::Image* banner = atk <= 0 ? unluck.get() : atk == 1 ? good.get() : perfect.get();
  if (!banner) return;
  engine::SceneObject& o = banner->object();
  // The banner and its lettering fade together; a showing cuts the last one short.
  const auto graphics = o.GetComponentsInChildren<engine::Graphic>(true);
  for (engine::Graphic* g : graphics) engine::Tweens::Kill(&g->object());
  engine::Tweens::Kill(&o.transform());
  o.SetActive(true);
  TweenExtension::DOScaleBig(o.transform(), 0.4f);
  for (engine::Graphic* g : graphics)
    TweenExtension::DoAlpha(*g, 1, 0, 0.4f).SetDelay(0.6f).SetEase(engine::Ease::InQuad);
  if (atk >= 1) {
    AudioManager::PlayAudio("complete");
    if (auto* ps = o.GetComponentInChildren<engine::ParticleSystem>(true)) {
      ps->object().SetActive(true);
      ps->Play(true);
    }
  }
}

void UIDaErGuang::Register(engine::TypeRegistry& registry) {
  registry.Register<UIDaErGuang>()
      .Inherits<UIBase>(registry)
      .Field("xue1", &UIDaErGuang::xue1)
      .Field("xue2", &UIDaErGuang::xue2)
      .Field("lrp", &UIDaErGuang::lrp)
      .Field("zhiZhen", &UIDaErGuang::zhiZhen)
      .Field("hint", &UIDaErGuang::hint)
      .Field("unluck", &UIDaErGuang::unluck)
      .Field("good", &UIDaErGuang::good)
      .Field("perfect", &UIDaErGuang::perfect)
      .Field("biaoPanImage", &UIDaErGuang::biaoPanImage)
      .Field("biaoPanArr", &UIDaErGuang::biaoPanArr)
      .Field("bloodPs1", &UIDaErGuang::bloodPs1)
      .Field("bloodPs2", &UIDaErGuang::bloodPs2)
      .Field("hasHide", &UIDaErGuang::hasHide)
      .Method("HideHint", &UIDaErGuang::HideHint);
}

}  // namespace lockup
