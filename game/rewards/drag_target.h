#pragma once
// Put on the child widgets of a dragged strip (the store's cells): a drag that starts on them
// still moves the strip, by forwarding to the nearest Dragger on itself or its parents.

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/ui/event_system.h"
#include "game/rewards/dragger.h"

namespace engine {
class TypeRegistry;
}

namespace lockup {

class DragTarget : public engine::Component,
                   public engine::BeginDragHandler,
                   public engine::DragHandler,
                   public engine::EndDragHandler {
  LOCKUP_COMPONENT(DragTarget)

 public:
  engine::Ref<Dragger> dragger;

  void OnBeginDrag(engine::PointerEventData&) override {}
  void OnDrag(engine::PointerEventData& e) override {
    if (dragger) dragger->OnDrag(e.delta);
  }
  void OnEndDrag(engine::PointerEventData&) override {
    if (dragger) dragger->EndDrag();
  }

  static void Register(engine::TypeRegistry& registry);

 protected:
  void Start() override;
};

}  // namespace lockup
