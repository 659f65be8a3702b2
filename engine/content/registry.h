#pragma once
// The reflection registry: component types with their fields and named methods. It creates
// components by type name, reads and writes their fields from content, copies them between
// instances (remapping references) and calls methods by name (button bindings, host messages).

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/content/field_traits.h"
#include "engine/core/engine.h"

namespace engine {


// Reads, writes and copies one field of a component. Made by TypeBuilder::Field from FieldTraits.
struct FieldInfo {
  std::string name;
  FieldKind kind;
  std::string detail;  // the referenced component, enum, struct or resource type; list element
  std::function<void(Component&, const nlohmann::json&, LoadContext&)> load;
  std::function<nlohmann::json(const Component&)> save;
  std::function<void(const Component&, Component&, CopyContext&)> copy;
};

// An argument for a method called by name.
using MethodArg = std::variant<std::monostate, bool, int, float, std::string>;

struct MethodInfo {
  std::string name;
  std::function<void(Component&, const MethodArg&)> invoke;
};

class TypeInfo {
 public:
  const std::string& name() const { return name_; }
  const TypeInfo* base() const { return base_; }
  std::unique_ptr<Component> Create() const { return create_ ? create_() : nullptr; }
  bool creatable() const { return bool(create_); }
  // Own and inherited, base first.
  std::vector<const FieldInfo*> fields() const;
  const FieldInfo* FindField(std::string_view name) const;
  const MethodInfo* FindMethod(std::string_view name) const;
  // True for this type and the types deriving from it.
  bool IsA(const TypeInfo& other) const;

 private:
  template <typename T>
  friend class TypeBuilder;
  friend class TypeRegistry;
  std::string name_;
  const TypeInfo* base_ = nullptr;
  std::function<std::unique_ptr<Component>()> create_;
  std::vector<FieldInfo> fields_;
  std::vector<MethodInfo> methods_;
};

template <typename T>
class TypeBuilder;

class TypeRegistry : public Subsystem {
 public:
  // Registers T under T::kTypeName and returns a builder for its fields and methods.
  template <typename T>
  TypeBuilder<T> Register();

  const TypeInfo* Find(std::string_view name) const;
  const TypeInfo* TypeOf(const Component& c) const { return Find(c.TypeName()); }
  std::vector<const TypeInfo*> types() const;
  // Registration faults (a type registered twice, a base that was never registered), each with
  // the type's name. A run refuses to start while there are any.
  const std::vector<std::string>& errors() const { return errors_; }
  void AddError(std::string error) { errors_.push_back(std::move(error)); }

  // Calls a method by name on one component; false (and a logged warning) when it has none
  // or the argument does not fit.
  bool Invoke(Component& target, std::string_view method, const MethodArg& arg = {}) const;
  // Calls the method on every live component of the object that has it; returns how many.
  int SendMessage(SceneObject& target, std::string_view method, const MethodArg& arg = {}) const;

 private:
  TypeInfo& Add(std::string name);
  std::unordered_map<std::string, std::unique_ptr<TypeInfo>> types_;
  // Second registrations are built into these and dropped, so the first one stays whole.
  std::vector<std::unique_ptr<TypeInfo>> rejected_;
  std::vector<std::string> errors_;
};


// Converts a message argument to the parameter type: numbers and bools convert among themselves,
// a string becomes a number when it parses; anything else gives the type's zero.
template <typename A>
A MethodArgAs(const MethodArg& arg);

template <typename T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(&info) {}

  // Inherits the fields and methods registered for Base.
  template <typename Base>
  TypeBuilder& Inherits(TypeRegistry& registry) {
    static_assert(std::is_base_of_v<Base, T>);
    info_->base_ = registry.Find(Base::kTypeName);
    if (!info_->base_)
      registry.AddError("Component type " + info_->name_ + " derives from " + std::string(Base::kTypeName) +
                        ", which is not registered (register the base first)");
    return *this;
  }

  template <typename F>
  TypeBuilder& Field(std::string name, F T::*member) {
    using Traits = FieldTraits<F>;
    FieldInfo f;
    f.name = std::move(name);
    f.kind = Traits::kKind;
    f.detail = Traits::Detail();
    f.load = [member](Component& c, const nlohmann::json& j, LoadContext& ctx) {
      Traits::Load(static_cast<T&>(c).*member, j, ctx);
    };
    f.save = [member](const Component& c) { return Traits::Save(static_cast<const T&>(c).*member); };
    f.copy = [member](const Component& from, Component& to, CopyContext& ctx) {
      Traits::Copy(static_cast<const T&>(from).*member, static_cast<T&>(to).*member, ctx);
    };
    info_->fields_.push_back(std::move(f));
    return *this;
  }

  TypeBuilder& Method(std::string name, void (T::*fn)()) {
    return AddMethod(std::move(name), [fn](T& t, const MethodArg&) { (t.*fn)(); });
  }
  template <typename A>
    requires(std::is_same_v<A, bool> || std::is_same_v<A, int> || std::is_same_v<A, float>)
  TypeBuilder& Method(std::string name, void (T::*fn)(A)) {
    return AddMethod(std::move(name), [fn](T& t, const MethodArg& arg) { (t.*fn)(MethodArgAs<A>(arg)); });
  }
  TypeBuilder& Method(std::string name, void (T::*fn)(const std::string&)) {
    return AddMethod(std::move(name),
                     [fn](T& t, const MethodArg& arg) { (t.*fn)(MethodArgAs<std::string>(arg)); });
  }

 private:
  template <typename Fn>
  TypeBuilder& AddMethod(std::string name, Fn fn) {
    info_->methods_.push_back(
        {std::move(name), [fn](Component& c, const MethodArg& a) { fn(static_cast<T&>(c), a); }});
    return *this;
  }
  TypeInfo* info_;
};

template <typename T>
TypeBuilder<T> TypeRegistry::Register() {
  TypeInfo& info = Add(std::string(T::kTypeName));
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
    info.create_ = [] { return std::make_unique<T>(); };
  return TypeBuilder<T>(info);
}

}  // namespace engine
