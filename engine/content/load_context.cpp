/*
 * Collects load errors with their location, runs the steps put off until the objects exist, and
 * looks up the copies of objects and components.
 */
#include "engine/content/load_context.h"

namespace engine {

// Joins the parts with colons: a file "a.json" with the parts "Root" and "speed" gives "a.json:
// Root: speed".
std::string LoadContext::Where() const {
  std::string out = file_;
  for (auto& part : location_) out += ": " + part;
  return out;
}

void LoadContext::Error(const std::string& message) {
  errors_.push_back((inDeferred_ ? deferredWhere_ : Where()) + ": " + message);
}

void LoadContext::RunDeferred() {
  // The queue is moved out first, so a step that defers another does not disturb this loop; the
  // new one waits for the next call.
  auto pending = std::move(deferred_);
  deferred_.clear();
  inDeferred_ = true;
  for (auto& d : pending) {
    deferredWhere_ = d.where;
    d.fn();
  }
  inDeferred_ = false;
}

SceneObject* CopyContext::MapObject(SceneObject* original) const {
  if (!original) return nullptr;
  auto it = objects_.find(original);
  return it == objects_.end() ? original : it->second;
}

Component* CopyContext::MapComponent(Component* original) const {
  if (!original) return nullptr;
  if (auto it = components_.find(original); it != components_.end()) return it->second;
  // Inside the copied tree but not copied (unregistered type): no counterpart.
  return objects_.count(&original->object()) ? nullptr : original;
}

}  // namespace engine
