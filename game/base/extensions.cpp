/*
 * Implements the chained helpers for transforms and scene objects, and the Tools functions that
 * copy templates or objects. The setters forward to the engine and return their target. The Tools
 * functions look up the running engine on each call and keep no pointer to it; when something they
 * need is absent they log an error and return null, so callers must check the result.
 */
#include "game/base/extensions.h"

#include "engine/content/template.h"
#include "engine/core/engine.h"

namespace lockup {

namespace TransformExtension {

engine::Transform& SetPos(engine::Transform& trans, const engine::Vec3& position) {
  trans.SetPosition(position);
  return trans;
}

engine::Transform& SetLocalPos(engine::Transform& trans, const engine::Vec3& position) {
  trans.SetLocalPosition(position);
  return trans;
}

// Reads the whole local position, changes one coordinate and writes it back through the setter, so
// the transform handles it like any other move. The Y and Z versions work the same way.
engine::Transform& SetLocalPosX(engine::Transform& trans, float x) {
  engine::Vec3 p = trans.localPosition();
  p.x = x;
  trans.SetLocalPosition(p);
  return trans;
}

engine::Transform& SetLocalPosY(engine::Transform& trans, float y) {
  engine::Vec3 p = trans.localPosition();
  p.y = y;
  trans.SetLocalPosition(p);
  return trans;
}

engine::Transform& SetLocalPosZ(engine::Transform& trans, float z) {
  engine::Vec3 p = trans.localPosition();
  p.z = z;
  trans.SetLocalPosition(p);
  return trans;
}

engine::Transform& SetScale(engine::Transform& trans, const engine::Vec3& scale) {
  trans.SetLocalScale(scale);
  return trans;
}

engine::Transform& SetScale(engine::Transform& trans, float scale) { return SetScale(trans, engine::Vec3(scale)); }

engine::Transform& SetForward(engine::Transform& trans, const engine::Vec3& forward) {
  trans.SetForward(forward);
  return trans;
}

engine::Transform& SetEulerAngles(engine::Transform& trans, const engine::Vec3& degrees) {
  trans.SetEulerAngles(degrees);
  return trans;
}

engine::Transform& SetLocalEulerAngles(engine::Transform& trans, const engine::Vec3& degrees) {
  trans.SetLocalEulerAngles(degrees);
  return trans;
}

engine::Transform& SetRotation(engine::Transform& trans, const engine::Quat& rotation) {
  trans.SetRotation(rotation);
  return trans;
}

engine::RectTransform& SetAnchoredPos(engine::RectTransform& rect, engine::Vec2 position) {
  rect.SetAnchoredPosition(position);
  return rect;
}

// The other coordinate comes from the rect's current anchoredPosition, so setting X and then Y in
// a chain keeps both.
engine::RectTransform& SetAnchoredPosX(engine::RectTransform& rect, float x) {
  return SetAnchoredPos(rect, {x, rect.anchoredPosition.y});
}

engine::RectTransform& SetAnchoredPosY(engine::RectTransform& rect, float y) {
  return SetAnchoredPos(rect, {rect.anchoredPosition.x, y});
}

// The parent is set first because the local values that follow are relative to it. Whatever
// offset, rotation or scale the object had before is discarded.
engine::Transform& SetParentAndReset(engine::Transform& trans, engine::Transform* parent) {
  trans.SetParent(parent, false);
  // SetParent reports no result here, so a refusal is noticed by comparing the parent afterwards.
  if (trans.parent() != parent)
    engine::log::Warn("SetParentAndReset: \"" + trans.object().name() + "\" cannot go under \"" +
                      parent->object().name() + "\" (it is one of its parents, or in another scene)");
  trans.SetLocalPosition(engine::Vec3(0));
  trans.SetLocalEulerAngles(engine::Vec3(0));
  trans.SetLocalScale(engine::Vec3(1));
  return trans;
}

// Detaching comes first: with no parent left, the local scale of 1 is also the world scale.
engine::Transform& Reset(engine::Transform& trans) {
  trans.SetParent(nullptr);
  trans.SetPosition(engine::Vec3(0));
  trans.SetRotation(engine::math::Identity());
  trans.SetLocalScale(engine::Vec3(1));
  return trans;
}

// A path is tried relative to each object visited, so "a/b" also matches deep in the tree. A
// direct child beats any deeper match, but a deep match under the first child beats a shallower
// one under the second.
engine::Transform* FindInChlidren(engine::Transform& trans, std::string_view name) {
  if (engine::Transform* direct = trans.Find(name)) return direct;
  for (engine::Transform* child : trans.children())
    if (engine::Transform* found = FindInChlidren(*child, name)) return found;
  return nullptr;
}

}  // namespace TransformExtension

namespace SceneObjectExtension {

// Asking for active under a switched-off parent does set the object's own flag, yet the object
// stays inactive until the parent is switched on. Asking for inactive there leaves the own flag
// alone, so the object can come back with its parent.
engine::SceneObject& Active(engine::SceneObject& object, bool active) {
  if (object.activeInHierarchy() != active) object.SetActive(active);
  return object;
}

engine::SceneObject& SetLayer(engine::SceneObject& object, int layer) {
  object.SetLayer(layer);
  return object;
}

// Only this object's own flag is raised; a switched-off parent no longer matters once the
// transform is detached.
engine::SceneObject& Reset(engine::SceneObject& object) {
  Active(object, true);
  TransformExtension::Reset(object.transform());
  return object;
}

}  // namespace SceneObjectExtension

namespace Tools {

namespace {
// `what` names the calling function at the start of the error message.
engine::Scene* CurrentScene(const char* what) {
  if (!engine::Engine::HasCurrent()) {
    engine::log::Error(std::string(what) + ": no engine is running");
    return nullptr;
  }
  return &engine::Engine::Current().scene();
}
}  // namespace

// The template is checked before the engine, so a missing template is reported as such even when
// no engine is running.
engine::SceneObject* Instantiate(const engine::Template* tpl) {
  if (!tpl) {
    engine::log::Error("Tools::Instantiate: the template is missing");
    return nullptr;
  }
  engine::Scene* scene = CurrentScene("Tools::Instantiate");
  return scene ? engine::Instantiate(*scene, *tpl) : nullptr;
}

engine::SceneObject* Instantiate(const engine::Template* tpl, const engine::Vec3& position,
                                 const engine::Quat& rotation) {
  if (!tpl) {
    engine::log::Error("Tools::Instantiate: the template is missing");
    return nullptr;
  }
  engine::Scene* scene = CurrentScene("Tools::Instantiate");
  return scene ? engine::Instantiate(*scene, *tpl, position, rotation) : nullptr;
}

// The copy goes into the original's own scene, so this overload does not need a current engine. An
// object that is no longer alive counts as missing, just like null.
engine::SceneObject* Instantiate(const engine::SceneObject* original) {
  if (!original || !original->alive()) {
    engine::log::Error("Tools::Instantiate: the original object is missing");
    return nullptr;
  }
  return engine::Instantiate(original->scene(), *original);
}

// The copy is made first and moved afterwards; a failed copy has already been logged by the call
// above it and is passed on as null.
engine::SceneObject* Instantiate(const engine::SceneObject* original, const engine::Vec3& position,
                                 const engine::Quat& rotation) {
  engine::SceneObject* copy = Instantiate(original);
  if (copy) copy->transform().SetPositionAndRotation(position, rotation);
  return copy;
}

namespace detail {
// LoadRes turns a null from here into an empty pointer, so a caller sees the same result as for a
// missing resource and only the log tells the cases apart.
engine::Resources* CurrentResources() {
  if (!engine::Engine::HasCurrent()) {
    engine::log::Error("Tools::LoadRes: no engine is running");
    return nullptr;
  }
  engine::Resources* resources = engine::Engine::Current().Find<engine::Resources>();
  if (!resources) engine::log::Error("Tools::LoadRes: the engine has no resources");
  return resources;
}
}  // namespace detail

}  // namespace Tools

}  // namespace lockup
