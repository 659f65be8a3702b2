/*
 * State changes follow one pattern here: the new value is stored, the scene's structure stamp
 * moves on, and then the scene brings hooks in line with it. Activity is not cached:
 * activeInHierarchy walks up the parents on each call. Survival across scene loads is kept on the
 * root alone, so marking a child marks its whole tree.
 */
#include "engine/core/scene_object.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene.h"

namespace engine {

SceneObject::SceneObject(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    log::Warn("Layer ", layer, " of '", name_, "' is outside 0..31");
    layer = std::clamp(layer, 0, 31);
  }
  layer_ = layer;
}

bool SceneObject::activeInHierarchy() const {
  for (const Transform* t = &transform_; t; t = t->parent()) {
    const SceneObject& o = t->object();
    // An object under construction counts as inactive, and so does everything below it, which
    // holds hooks back until its tree is finished.
    if (!o.activeSelf_ || o.constructing_) return false;
  }
  return true;
}

void SceneObject::SetActive(bool active) {
  // Setting the same value again must not move the stamp or refresh the tree.
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  scene_->MarkStructureChanged();
  scene_->RefreshTree(*this);
}

void SceneObject::DontDestroyOnLoad() {
  Transform& root = transform_.root();
  root.object().persistent_ = true;
}

bool SceneObject::survivesSceneLoad() const {
  return const_cast<Transform&>(transform_).root().object().persistent_;
}

Component* SceneObject::Attach(std::unique_ptr<Component> component) {
  Component* raw = component.get();
  raw->object_ = this;
  components_.push_back(std::move(component));
  scene_->MarkStructureChanged();
  scene_->RefreshComponent(*raw);
  return raw;
}

Component* SceneObject::GetComponent(std::string_view typeName) const {
  for (auto& c : components_)
    if (c->TypeName() == typeName && !c->destroying_) return c.get();
  return nullptr;
}

SceneObject* SceneObject::FindChild(std::string_view path) const {
  Transform* t = transform_.Find(path);
  return t ? &t->object() : nullptr;
}

}  // namespace engine
