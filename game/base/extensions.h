#pragma once
// Chained setters and shortcuts on transforms, scene objects, components, lists and widgets.
// Each takes its target first and returns it, so calls chain:
//   TransformExtension::SetLocalPosY(SetScale(trans, 1), 40);

#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/content/resources.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/base/tools.h"

namespace engine {
struct Template;
}

namespace lockup {

namespace TransformExtension {

engine::Transform& SetPos(engine::Transform& trans, const engine::Vec3& position);
engine::Transform& SetLocalPos(engine::Transform& trans, const engine::Vec3& position);
// One local coordinate; the others are kept.
engine::Transform& SetLocalPosX(engine::Transform& trans, float x);
engine::Transform& SetLocalPosY(engine::Transform& trans, float y);
engine::Transform& SetLocalPosZ(engine::Transform& trans, float z);
// Local scale.
engine::Transform& SetScale(engine::Transform& trans, const engine::Vec3& scale);
engine::Transform& SetScale(engine::Transform& trans, float scale);
engine::Transform& SetForward(engine::Transform& trans, const engine::Vec3& forward);
engine::Transform& SetEulerAngles(engine::Transform& trans, const engine::Vec3& degrees);
engine::Transform& SetLocalEulerAngles(engine::Transform& trans, const engine::Vec3& degrees);
engine::Transform& SetRotation(engine::Transform& trans, const engine::Quat& rotation);

engine::RectTransform& SetAnchoredPos(engine::RectTransform& rect, engine::Vec2 position);
engine::RectTransform& SetAnchoredPosX(engine::RectTransform& rect, float x);
engine::RectTransform& SetAnchoredPosY(engine::RectTransform& rect, float y);

// Under parent (null: the scene root) with local position 0, local rotation 0 and local scale 1.
// A parent that would make a cycle is refused (logged); the local reset still happens.
engine::Transform& SetParentAndReset(engine::Transform& trans, engine::Transform* parent);
// Detached, at the world origin, unrotated, local scale 1.
engine::Transform& Reset(engine::Transform& trans);
// The direct child by name (or "a/b" path); otherwise each child in order is searched the same
// way, depth first, and the first match wins. Null when nothing matches.
engine::Transform* FindInChlidren(engine::Transform& trans, std::string_view name);

}  // namespace TransformExtension

namespace SceneObjectExtension {

// Changes the object's own flag only when its effective activity differs from `active`: an object
// switched off through its parent stays as it is when asked to be inactive.
engine::SceneObject& Active(engine::SceneObject& object, bool active);
// The object's own layer; its children keep theirs.
engine::SceneObject& SetLayer(engine::SceneObject& object, int layer);
// Active, then TransformExtension::Reset of its transform.
engine::SceneObject& Reset(engine::SceneObject& object);

}  // namespace SceneObjectExtension

namespace ComponentExtension {

template <typename C>
  requires std::is_base_of_v<engine::Component, C>
C& ActiveGO(C& component, bool active) {
  SceneObjectExtension::Active(component.object(), active);
  return component;
}
// Whether the component's object and all its parents are active.
inline bool IsGOActive(const engine::Component& component) { return component.object().activeInHierarchy(); }
// The first direct child, in child order, carrying a T; neither the component's own object nor
// deeper descendants are looked at.
template <typename T>
T* GetComponentInChild(const engine::Component& component) {
  for (engine::Transform* child : component.transform().children())
    if (T* found = child->object().template GetComponent<T>()) return found;
  return nullptr;
}

}  // namespace ComponentExtension

namespace IListExtension {

namespace detail {
// The object an element refers to: raw pointers and handles; missing ones read null.
template <typename E>
auto* Target(E& e) {
  if constexpr (std::is_pointer_v<std::remove_cvref_t<E>>) return e;
  else if constexpr (requires { e.get(); }) return e.get();
  else return &e;
}
}  // namespace detail

// ActiveGO on every element still there.
template <typename List>
List& ActiveGOs(List& list, bool state) {
  for (auto& e : list)
    if (auto* c = detail::Target(e); c && c->alive()) ComponentExtension::ActiveGO(*c, state);
  return list;
}
// SceneObjectExtension::Active on every object still there.
template <typename List>
List& Active(List& list, bool state) {
  for (auto& e : list)
    if (auto* o = detail::Target(e); o && o->alive()) SceneObjectExtension::Active(*o, state);
  return list;
}
// The first index of item, or -1.
template <typename List, typename Item>
int GetIndex(const List& list, const Item& item) {
  int i = 0;
  for (const auto& e : list) {
    if (e == item) return i;
    ++i;
  }
  return -1;
}
template <typename List>
float Sum(const List& list) {
  float sum = 0;
  for (float v : list) sum += v;
  return sum;
}
// The element at count - 1; an empty list throws std::out_of_range.
template <typename List>
auto& LastElement(List& list) {
  auto first = std::begin(list), last = std::end(list);
  const auto count = std::distance(first, last);
  if (count <= 0) throw std::out_of_range("LastElement of an empty list");
  return *std::next(first, count - 1);
}
// The elements' text forms separated by `separator`; an empty list gives "".
template <typename List>
std::string Jion(const List& list, std::string_view separator) {
  std::ostringstream out;
  bool first = true;
  for (const auto& e : list) {
    if (!first) out << separator;
    Tools::detail::Append(out, e);
    first = false;
  }
  return out.str();
}

}  // namespace IListExtension

namespace UIExtension {

// The widget's colour with its alpha replaced.
template <typename G>
  requires std::is_base_of_v<engine::Graphic, G>
G& SetAlpha(G& graphic, float a) {
  graphic.color.a = a;
  return graphic;
}
template <typename G>
  requires std::is_base_of_v<engine::Graphic, G>
G& SetColor(G& graphic, const engine::Color& color) {
  graphic.color = color;
  return graphic;
}

}  // namespace UIExtension

namespace TextExtension {

// The value's text form, as Tools::Join writes it.
template <typename V>
engine::Text& SetText(engine::Text& label, const V& value) {
  label.SetText(Tools::Join(value));
  return label;
}

}  // namespace TextExtension

namespace Tools {

// A new copy of a template at the scene root (at a world position and rotation); null, logged,
// when the template is missing.
engine::SceneObject* Instantiate(const engine::Template* tpl);
engine::SceneObject* Instantiate(const engine::Template* tpl, const engine::Vec3& position,
                                 const engine::Quat& rotation);
inline engine::SceneObject* Instantiate(const std::shared_ptr<engine::Template>& tpl) {
  return Instantiate(tpl.get());
}
inline engine::SceneObject* Instantiate(const std::shared_ptr<engine::Template>& tpl, const engine::Vec3& position,
                                        const engine::Quat& rotation) {
  return Instantiate(tpl.get(), position, rotation);
}
// A copy of a live object and its children, at the scene root.
engine::SceneObject* Instantiate(const engine::SceneObject* original);
engine::SceneObject* Instantiate(const engine::SceneObject* original, const engine::Vec3& position,
                                 const engine::Quat& rotation);

namespace detail {
engine::Resources* CurrentResources();
}

// A fresh load of the resource at Join(parts...), never cached; none when missing.
template <typename T, typename... Parts>
std::shared_ptr<T> LoadRes(const Parts&... parts) {
  engine::Resources* resources = detail::CurrentResources();
  return resources ? resources->template LoadUncached<T>(Join(parts...)) : nullptr;
}

}  // namespace Tools

}  // namespace lockup
