#pragma once
// On each cup: a tap on the cup's collider (the event system's ray from the camera) chooses the
// cup; the cup's motion trail shows while the cups are shuffled.

#include "engine/core/ref.h"
#include "game/base/msg_center.h"
#include "game/screens/ui_listener.h"

namespace engine {
class TypeRegistry;
}

namespace lockup {

class HuanWeiZhiClicker : public UIListener {
  LOCKUP_COMPONENT(HuanWeiZhiClicker)

 public:
  engine::Ref<engine::SceneObject> trail;

  void OnClick(PointerEventData& eventData) override;
  void Show(const std::any& obj);
  void Hide(const std::any& obj);

  static void Register(engine::TypeRegistry& registry);

 protected:
  void Start() override;
  void OnDestroyed() override;

 private:
  MsgCenter::HandlerId onStart_, onStop_;
};

}  // namespace lockup
