/*
 * Describes component types at run time and calls their methods by name. TypeInfo answers
 * questions about fields, methods and needs by joining its own entries with those of its base_
 * chain. TypeRegistry owns the TypeInfos under their names; Invoke and SendMessage take a
 * component's TypeInfo, look the method up in it and call it with a MethodArg, which MethodArgAs
 * can turn into the type wanted.
 */
#include "engine/content/registry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/core/log.h"

namespace engine {

std::string_view ToString(FieldKind kind) {
  static constexpr std::string_view names[] = {"bool",   "int",  "float", "string", "vec2",
                                               "vec3",   "vec4", "quat",  "color",  "curve",
                                               "enum",   "list", "struct", "object reference",
                                               "component reference", "resource"};
  return names[size_t(kind)];
}

std::string NumberText(double v) {
  // %g keeps six significant digits, so 0.1 gives "0.1" and 1234567 gives "1.23457e+06"; the
  // longest result fits well within 32 characters.
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

std::vector<const FieldInfo*> TypeInfo::fields() const {
  std::vector<const FieldInfo*> out;
  // Base fields come first. The pointers lead into the TypeInfos themselves, which must outlive
  // the result.
  if (base_) out = base_->fields();
  for (auto& f : fields_) out.push_back(&f);
  return out;
}

const FieldInfo* TypeInfo::FindField(std::string_view name) const {
  for (auto& f : fields_)
    if (f.name == name) return &f;
  return base_ ? base_->FindField(name) : nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view name) const {
  for (auto& m : methods_)
    if (m.name == name) return &m;
  return base_ ? base_->FindMethod(name) : nullptr;
}

std::vector<TypeInfo::Needed> TypeInfo::needs() const {
  std::vector<Needed> out = base_ ? base_->needs() : std::vector<Needed>{};
  out.insert(out.end(), needs_.begin(), needs_.end());
  return out;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t; t = t->base_)
    if (t == &other) return true;
  return false;
}

TypeInfo& TypeRegistry::Add(std::string name) {
  // operator[] creates an empty slot for a new name, so a filled one means a duplicate. The first
  // registration then stands, and the caller gets a separate TypeInfo that Find does not return
  // but that can still be filled in.
  auto& slot = types_[name];
  if (slot) {
    errors_.push_back("Component type " + name + " is registered twice");
    log::Error(errors_.back());
    rejected_.push_back(std::make_unique<TypeInfo>());
    rejected_.back()->name_ = std::move(name);
    return *rejected_.back();
  }
  slot = std::make_unique<TypeInfo>();
  slot->name_ = std::move(name);
  return *slot;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  auto it = types_.find(std::string(name));
  return it == types_.end() ? nullptr : it->second.get();
}

std::vector<const TypeInfo*> TypeRegistry::types() const {
  std::vector<const TypeInfo*> out;
  for (auto& [name, t] : types_) out.push_back(t.get());
  std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->name() < b->name(); });
  return out;
}

bool TypeRegistry::Invoke(Component& target, std::string_view method, const MethodArg& arg) const {
  const TypeInfo* type = TypeOf(target);
  const MethodInfo* m = type ? type->FindMethod(method) : nullptr;
  if (!m) {
    log::Warn("'", target.name(), "' has no method ", target.TypeName(), ".", method);
    return false;
  }
  m->invoke(target, arg);
  return true;
}

int TypeRegistry::SendMessage(SceneObject& target, std::string_view method, const MethodArg& arg) const {
  // Collect first: a handler may add or remove components.
  std::vector<Ref<Component>> receivers;
  for (auto& c : target.components())
    if (const TypeInfo* t = TypeOf(*c); t && t->FindMethod(method)) receivers.emplace_back(c.get());
  int delivered = 0;
  // Checked again at delivery, since an earlier handler may have removed or disabled a receiver:
  // if the first of three disables the second, the result is 2.
  for (auto& r : receivers)
    if (Component* c = r.get(); c && c->isActiveAndEnabled()) {
      TypeOf(*c)->FindMethod(method)->invoke(*c, arg);
      ++delivered;
    }
  return delivered;
}

// No argument gives an empty string or zero. Text is parsed by strtod, so "3.7" as int gives 3 and
// text without a leading number gives 0; a float 0.5 as a string gives "0.500000".
template <typename A>
A MethodArgAs(const MethodArg& arg) {
  return std::visit(
      [](const auto& v) -> A {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<A, std::string>) {
          if constexpr (std::is_same_v<V, std::string>) return v;
          else if constexpr (std::is_same_v<V, std::monostate>) return {};
          else return std::to_string(v);
        } else {
          if constexpr (std::is_same_v<V, std::monostate>) return A{};
          else if constexpr (std::is_same_v<V, std::string>) return A(std::strtod(v.c_str(), nullptr));
          else return A(v);
        }
      },
      arg);
}

// The template body is in this .cpp, so each result type used elsewhere needs its instantiation
// here.
template bool MethodArgAs<bool>(const MethodArg&);
template int MethodArgAs<int>(const MethodArg&);
template float MethodArgAs<float>(const MethodArg&);
template std::string MethodArgAs<std::string>(const MethodArg&);

}  // namespace engine
