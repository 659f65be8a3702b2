/*
 * Connects one cup to the shuffle: a tap goes to the manager's Open(), and the start and stop
 * messages switch the cup's trail. The trail starts hidden, and the manager alone decides whether
 * a tap counts.
 */
#include "game/minigames/cups/huan_wei_zhi_clicker.h"

#include "engine/content/registry.h"
#include "engine/render/line_renderer.h"
#include "game/minigames/cups/huan_wei_zhi_manager.h"

namespace lockup {

void HuanWeiZhiClicker::Start() {
  if (trail) trail->SetActive(false);
  onStart_ = MsgCenter::AddListener("StartHuanWeiZhi", [this](const std::any& o) { Show(o); });
  onStop_ = MsgCenter::AddListener("StopHuanWeiZhi", [this](const std::any& o) { Hide(o); });
}

void HuanWeiZhiClicker::OnDestroyed() {
  StopAllInvokes();
  MsgCenter::RemoveListener("StartHuanWeiZhi", onStart_);
  MsgCenter::RemoveListener("StopHuanWeiZhi", onStop_);
}

void HuanWeiZhiClicker::OnClick(PointerEventData& eventData) {
  // Open() compares this object with its cups by pointer, so the ray has to hit the cup itself,
  // not a child.
  if (HuanWeiZhiManager* m = HuanWeiZhiManager::Instance()) m->Open(eventData.pointerCurrentRaycast.object.get());
}

void HuanWeiZhiClicker::Show(const std::any&) {
  if (!trail) return;
  // Old points go first, so the trail does not begin with a streak from an earlier place.
  if (auto* t = trail->GetComponent<engine::TrailRenderer>()) t->Clear();
  trail->SetActive(true);
}

void HuanWeiZhiClicker::Hide(const std::any&) {
  if (trail) trail->SetActive(false);
}

void HuanWeiZhiClicker::Register(engine::TypeRegistry& registry) {
  registry.Register<HuanWeiZhiClicker>().Inherits<UIListener>(registry).Field("trail", &HuanWeiZhiClicker::trail);
}

}  // namespace lockup
