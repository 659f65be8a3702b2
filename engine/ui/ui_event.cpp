/*
 * Keeps numbered listeners and raises the event. Bound calls are resolved by name at the moment of
 * Invoke, from target object to component to method, and the code listeners run after them.
 */
#include "engine/ui/ui_event.h"

#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace engine {

// Ids count up and are not handed out again, so an old id cannot remove a newer listener.
int UiEvent::AddListener(std::function<void()> fn) {
  int id = nextId_++;
  listeners_.emplace_back(id, std::move(fn));
  return id;
}

bool UiEvent::RemoveListener(int id) {
  for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
    if (it->first == id) {
      listeners_.erase(it);
      return true;
    }
  return false;
}

void UiEvent::Invoke() {
  // Copies: a handler may rebind this very event.
  std::vector<UiCall> bound = calls;
  for (const UiCall& call : bound) {
    SceneObject* target = call.target.get();
    if (!target) {
      log::Warn("UI event: the target of ", call.method, " no longer exists");
      continue;
    }
    TypeRegistry* registry = target->scene().engine().Find<TypeRegistry>();
    if (!registry) continue;
    if (call.component.empty()) {
      if (registry->SendMessage(*target, call.method, call.argument) == 0)
        log::Warn("UI event: nothing on '", target->transform().Path(), "' has a method ", call.method);
      continue;
    }
    const TypeInfo* type = registry->Find(call.component);
    Component* component = nullptr;
    if (type)
      for (auto& c : target->components())
        if (const TypeInfo* t = registry->TypeOf(*c); t && t->IsA(*type) && !c->destroying()) {
          component = c.get();
          break;
        }
    if (!component) {
      log::Warn("UI event: '", target->transform().Path(), "' has no ", call.component, " for ", call.method);
      continue;
    }
    registry->Invoke(*component, call.method, call.argument);
  }
  // A copy, so handlers may add or remove listeners. One removed during this loop still runs; one
  // added waits for the next Invoke.
  auto listeners = listeners_;
  for (auto& [id, fn] : listeners)
    if (fn) fn();
}

}  // namespace engine
