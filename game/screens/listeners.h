/*
 * Turns engine event handlers into assignable callback slots, so calling code can react to events
 * without deriving a class. The pointer overrides share one helper, while the trigger overrides
 * test their own slot in place. Each slot holds one callback, so a new assignment replaces the
 * earlier one.
 */
#pragma once
// Forwarders for code that wires events at run time: pointer events (EventListener) and trigger
// volumes (TriggerListener) call the callbacks that were set on them.

#include <functional>

#include "engine/core/component.h"
#include "engine/physics/handlers.h"
#include "engine/ui/event_system.h"

namespace engine {
class TypeRegistry;
}

namespace lockup {

class EventListener : public engine::Component,
                      public engine::PointerDownHandler,
                      public engine::PointerUpHandler,
                      public engine::PointerClickHandler,
                      public engine::BeginDragHandler,
                      public engine::DragHandler,
                      public engine::EndDragHandler {
  LOCKUP_COMPONENT(EventListener)

 public:
  using Callback = std::function<void(EventListener&, engine::PointerEventData&)>;
  // The first callback argument is the listener that fired, so one function can serve several
  // objects.
  Callback onBeginDrag, onDrag, onEndDrag, onPointerClick, onPointerDown, onPointerUp;

  void OnBeginDrag(engine::PointerEventData& e) override { Fire(onBeginDrag, e); }
  void OnDrag(engine::PointerEventData& e) override { Fire(onDrag, e); }
  void OnEndDrag(engine::PointerEventData& e) override { Fire(onEndDrag, e); }
  void OnPointerClick(engine::PointerEventData& e) override { Fire(onPointerClick, e); }
  void OnPointerDown(engine::PointerEventData& e) override { Fire(onPointerDown, e); }
  void OnPointerUp(engine::PointerEventData& e) override { Fire(onPointerUp, e); }

 private:
  // The check is needed because calling an empty std::function throws; with it, an event nobody
  // set is ignored.
  void Fire(const Callback& cb, engine::PointerEventData& e) {
    if (cb) cb(*this, e);
  }
};

class TriggerListener : public engine::Component, public engine::TriggerHandler {
  LOCKUP_COMPONENT(TriggerListener)

 public:
  using Callback = std::function<void(engine::Collider&)>;
  // These receive just the other collider, so a callback that must know which zone fired has to
  // capture it.
  Callback onEnter, onStay, onExit;

  void OnTriggerEnter(engine::Collider& other) override {
    if (onEnter) onEnter(other);
  }
  void OnTriggerStay(engine::Collider& other) override {
    if (onStay) onStay(other);
  }
  void OnTriggerExit(engine::Collider& other) override {
    if (onExit) onExit(other);
  }
};

}  // namespace lockup
