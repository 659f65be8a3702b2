#pragma once
// Takes the drag events of a widget (the store's sliding strip) and hands the movement on: each
// drag event gives its pointer movement in screen pixels, the end of the drag is announced.

#include <functional>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/ui/event_system.h"

namespace engine {
class TypeRegistry;
}

namespace lockup {

class Dragger : public engine::Component,
                public engine::BeginDragHandler,
                public engine::DragHandler,
                public engine::EndDragHandler {
  LOCKUP_COMPONENT(Dragger)

 public:
  std::function<void(engine::Vec2)> onDrag;
  std::function<void()> onEndDrag;

  void OnBeginDrag(engine::PointerEventData&) override {}
  void OnDrag(engine::PointerEventData& e) override { OnDrag(e.delta); }
  void OnEndDrag(engine::PointerEventData&) override { EndDrag(); }

  // The movement since the last event, in screen pixels (also what child widgets forward).
  void OnDrag(engine::Vec2 delta) {
    if (onDrag) onDrag(delta);
  }
  void EndDrag() {
    if (onEndDrag) onEndDrag();
  }

  static void Register(engine::TypeRegistry& registry);
};

}  // namespace lockup
