/*
 * Reaches scene, engine, transform and name through the owning object, so those accessors need the
 * component to be attached to one.
 */
#include "engine/core/component.h"

#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const { return object_->transform(); }
Scene& Component::scene() const { return object_->scene(); }
Engine& Component::engine() const { return object_->scene().engine(); }
const std::string& Component::name() const { return object_->name(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Before the component has an object there is just the flag to store; afterwards the scene is
  // told of the change.
  if (object_) object_->scene().RefreshComponent(*this);
}

}  // namespace engine
