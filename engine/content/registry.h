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


// A number as content writes it ("0.5", "3").
std::string NumberText(double v);

// Reads, writes and copies one field of a component. Made by TypeBuilder::Field from FieldTraits.
struct FieldInfo {
  std::string name;
  FieldKind kind;
  std::string detail;  // the referenced component, enum, struct or resource type; list element
  std::function<void(Component&, const nlohmann::json&, LoadContext&)> load;
  std::function<nlohmann::json(const Component&)> save;
  std::function<void(const Component&, Component&, CopyContext&)> copy;
  // What the field may hold beyond its type, declared where it is registered (Range, Positive,
  // Choices): why the loaded value is refused, or empty. Checked as content is read.
  std::function<std::string(const Component&)> check;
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
  // Components the type cannot work without, on its object (or below it), own and inherited.
  struct Needed {
    std::string type;
    bool orBelow = false;
  };
  std::vector<Needed> needs() const;

 private:
  template <typename T>
  friend class TypeBuilder;
  friend class TypeRegistry;
  std::string name_;
  const TypeInfo* base_ = nullptr;
  std::function<std::unique_ptr<Component>()> create_;
  std::vector<FieldInfo> fields_;
  std::vector<MethodInfo> methods_;
  std::vector<Needed> needs_;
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
    if constexpr (std::is_arithmetic_v<F> && !std::is_same_v<F, bool>)
      numbers_ = [member](const Component& c) { return std::vector<double>{double(static_cast<const T&>(c).*member)}; };
    else if constexpr (IsNumberList<F>::value)
      numbers_ = [member](const Component& c) {
        const auto& list = static_cast<const T&>(c).*member;
        return std::vector<double>(list.begin(), list.end());
      };
    else
      numbers_ = nullptr;
    if constexpr (std::is_same_v<F, std::string>)
      text_ = [member](const Component& c) { return static_cast<const T&>(c).*member; };
    else
      text_ = nullptr;
    return *this;
  }

  // The field just registered (a number, or a list of numbers: each of them) lies within
  // [min, max].
  TypeBuilder& Range(double min, double max) {
    return Check([min, max](double v) {
      return v >= min && v <= max ? std::string()
                                  : "must be within " + NumberText(min) + " and " + NumberText(max) + ", got " + NumberText(v);
    });
  }
  // The field just registered (a speed, a time, a count) is above 0.
  TypeBuilder& Positive() {
    return Check([](double v) { return v > 0 ? std::string() : "must be above 0, got " + NumberText(v); });
  }
  // The component cannot work without a C on its object (orBelow: on it or an object below it);
  // the content check reports an object that lacks it.
  template <typename C>
  TypeBuilder& Needs(bool orBelow = false) {
    info_->needs_.push_back({std::string(C::kTypeName), orBelow});
    return *this;
  }
  // The text field just registered holds one of the choices.
  TypeBuilder& Choices(std::vector<std::string> choices) {
    auto text = text_;
    LastField().check = [text, choices = std::move(choices)](const Component& c) {
      std::string v = text(c);
      std::string list;
      for (const std::string& choice : choices) {
        if (choice == v) return std::string();
        list += (list.empty() ? "" : ", ") + choice;
      }
      return "must be one of " + list + ", got \"" + v + "\"";
    };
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
  template <typename L>
  struct IsNumberList : std::false_type {};
  template <typename E>
  struct IsNumberList<std::vector<E>> : std::bool_constant<std::is_arithmetic_v<E> && !std::is_same_v<E, bool>> {};

  FieldInfo& LastField() { return info_->fields_.back(); }
  // A rule on each number the field just registered holds; an earlier rule on it still holds.
  template <typename Rule>
  TypeBuilder& Check(Rule rule) {
    auto numbers = numbers_;
    auto before = LastField().check;
    LastField().check = [numbers, before, rule](const Component& c) {
      if (before)
        if (std::string why = before(c); !why.empty()) return why;
      for (double v : numbers(c))
        if (std::string why = rule(v); !why.empty()) return why;
      return std::string();
    };
    return *this;
  }

  template <typename Fn>
  TypeBuilder& AddMethod(std::string name, Fn fn) {
    info_->methods_.push_back(
        {std::move(name), [fn](Component& c, const MethodArg& a) { fn(static_cast<T&>(c), a); }});
    return *this;
  }
  TypeInfo* info_;
  // How to read the field just registered, for the rules declared on it.
  std::function<std::vector<double>(const Component&)> numbers_;
  std::function<std::string(const Component&)> text_;
};

template <typename T>
TypeBuilder<T> TypeRegistry::Register() {
  TypeInfo& info = Add(std::string(T::kTypeName));
  if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
    info.create_ = [] { return std::make_unique<T>(); };
  return TypeBuilder<T>(info);
}

}  // namespace engine
