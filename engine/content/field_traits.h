/*
 * Chooses at compile time how a field's value is parsed from JSON, written back as JSON and copied
 * from one instance to another. Vectors, arrays and structs hand each element or member to the
 * traits of its own type, so nested types combine. A failed Load reports through the LoadContext
 * and returns, so one file can yield several errors. Component references are set in a second
 * step: LoadRef queues a lookup in the context, and the destination must stay at the same address
 * until the queue is run. Copy passes a CopyContext down so that references inside the copied tree
 * lead to the copies.
 */
#pragma once
// How each field type is read from content, written back and copied between instances.
// Specialise FieldTraits for a new type, or give a struct a static Reflect(StructFields<S>&).

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/content/asset.h"
#include "engine/content/load_context.h"
#include "engine/core/curve.h"
#include "engine/core/math.h"

namespace engine {

using json = nlohmann::json;

// ToString in registry.cpp indexes its name table by these values, so a new kind needs its name at
// the same position there; List, for example, is 11 and reads "list".
enum class FieldKind {
  Bool, Int, Float, String, Vec2, Vec3, Vec4, Quat, Color, Curve, Enum, List, Struct,
  ObjectRef, ComponentRef, Resource
};
std::string_view ToString(FieldKind kind);

// Declared without a definition, so a field type that has no specialisation fails to compile. The
// second parameter leaves room for enable_if conditions that cover whole families such as integers
// or enums.
template <typename T, typename = void>
struct FieldTraits;


// Names for an enum's values 0..n-1, read and written as text in content:
//   template <> struct engine::EnumNames<WeaponType> { static constexpr std::array<std::string_view, 2> kNames{"Cup", "Shoe"}; };
template <typename E>
struct EnumNames;

namespace detail {
// EnumNames has no general definition, so this is false for an enum that has no specialisation,
// and its values are then read and written as numbers.
template <typename T>
concept HasEnumNames = requires { EnumNames<T>::kNames; };
template <typename T>
concept Reflectable = requires { &T::Reflect; };
template <typename T>
concept ComponentType = std::is_base_of_v<Component, T>;

std::string JsonTypeName(const json& j);
bool ReadFloats(const json& j, float* out, size_t n);
// Turns the exception json throws on a wrong type into an error in ctx, so loading carries on with
// the next field. The assignment comes after get has succeeded, so out keeps its old value on
// failure.
template <typename T>
void Plain(const json& j, T& out, LoadContext& ctx, const char* what) {
  try {
    out = j.get<T>();
  } catch (const json::exception&) {
    ctx.Error(std::string("expected ") + what + ", got " + JsonTypeName(j));
  }
}
}  // namespace detail

template <typename T>
struct PlainCopy {
  static void Copy(const T& from, T& to, CopyContext&) { to = from; }
};

template <>
struct FieldTraits<bool> : PlainCopy<bool> {
  static constexpr FieldKind kKind = FieldKind::Bool;
  static std::string Detail() { return {}; }
  static void Load(bool& v, const json& j, LoadContext& ctx) {
    if (j.is_boolean()) v = j.get<bool>(); else ctx.Error("expected a bool, got " + detail::JsonTypeName(j));
  }
  static json Save(bool v) { return v; }
};

template <typename T>
struct FieldTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> : PlainCopy<T> {
  static constexpr FieldKind kKind = FieldKind::Int;
  static std::string Detail() { return {}; }
  static void Load(T& v, const json& j, LoadContext& ctx) {
    if (!j.is_number_integer() && !j.is_number_unsigned())
      return ctx.Error("expected an integer, got " + detail::JsonTypeName(j));
    // Values beyond the field's range are refused rather than wrapped.
    bool fits;
    // Split by sign because an unsigned JSON number can exceed int64_t, while a negative one would
    // turn huge as uint64_t. For a uint8_t field 300 fails against 255, and -1 fails because the
    // type is unsigned; for int8_t, -128 just fits.
    if (j.is_number_unsigned() || j.get<int64_t>() >= 0)
      fits = j.get<uint64_t>() <= uint64_t(std::numeric_limits<T>::max());
    else
      fits = std::is_signed_v<T> && j.get<int64_t>() >= int64_t(std::numeric_limits<T>::min());
    if (fits) v = j.get<T>();
    else ctx.Error("the integer " + j.dump() + " is out of range");
  }
  static json Save(T v) { return v; }
};

template <typename T>
struct FieldTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> : PlainCopy<T> {
  static constexpr FieldKind kKind = FieldKind::Float;
  static std::string Detail() { return {}; }
  static void Load(T& v, const json& j, LoadContext& ctx) {
    if (!j.is_number()) return ctx.Error("expected a number, got " + detail::JsonTypeName(j));
    // Converted before the check, so that the limit is the field's own: 1e300 is finite as a
    // double but infinite as a float, and is refused there.
    T value = j.get<T>();
    if (std::isfinite(value)) v = value;
    else ctx.Error("the number " + j.dump() + " is out of range");
  }
  static json Save(T v) { return v; }
};

template <>
struct FieldTraits<std::string> : PlainCopy<std::string> {
  static constexpr FieldKind kKind = FieldKind::String;
  static std::string Detail() { return {}; }
  static void Load(std::string& v, const json& j, LoadContext& ctx) { detail::Plain(j, v, ctx, "a string"); }
  static json Save(const std::string& v) { return v; }
};

template <int N, FieldKind K, typename V>
struct VecTraits : PlainCopy<V> {
  static constexpr FieldKind kKind = K;
  static std::string Detail() { return {}; }
  static void Load(V& v, const json& j, LoadContext& ctx) {
    // Read into a temporary first, so a list that is refused leaves v untouched instead of half
    // written.
    float f[N];
    if (detail::ReadFloats(j, f, N)) for (int i = 0; i < N; ++i) v[i] = f[i];
    else ctx.Error("expected " + std::to_string(N) + " numbers, got " + detail::JsonTypeName(j));
  }
  static json Save(const V& v) {
    json out = json::array();
    for (int i = 0; i < N; ++i) out.push_back(v[i]);
    return out;
  }
};
template <> struct FieldTraits<Vec2> : VecTraits<2, FieldKind::Vec2, Vec2> {};
template <> struct FieldTraits<Vec3> : VecTraits<3, FieldKind::Vec3, Vec3> {};
template <> struct FieldTraits<Vec4> : VecTraits<4, FieldKind::Vec4, Vec4> {};

// Quaternions are written as Euler degrees [x, y, z], or as {"quaternion": [x, y, z, w]}.
template <>
struct FieldTraits<Quat> : PlainCopy<Quat> {
  static constexpr FieldKind kKind = FieldKind::Quat;
  static std::string Detail() { return {}; }
  static void Load(Quat& v, const json& j, LoadContext& ctx);
  static json Save(const Quat& v);
};

// Colours are "#rrggbb", "#rrggbbaa" or [r, g, b] / [r, g, b, a] in 0..1.
template <>
struct FieldTraits<Color> : PlainCopy<Color> {
  static constexpr FieldKind kKind = FieldKind::Color;
  static std::string Detail() { return {}; }
  static void Load(Color& v, const json& j, LoadContext& ctx);
  static json Save(const Color& v);
};

// Curves are {"keys": [[time, value, inTangent, outTangent], …], "wrap": "Clamp"} inline,
// or the path of a curve resource.
template <>
struct FieldTraits<Curve> : PlainCopy<Curve> {
  static constexpr FieldKind kKind = FieldKind::Curve;
  static std::string Detail() { return {}; }
  static void Load(Curve& v, const json& j, LoadContext& ctx);
  static json Save(const Curve& v);
};
// Parses the inline form; false with a reason.
bool ParseCurve(const json& j, Curve& out, std::string& error);

template <typename E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> : PlainCopy<E> {
  static constexpr FieldKind kKind = FieldKind::Enum;
  static std::string Detail() { return {}; }
  static void Load(E& v, const json& j, LoadContext& ctx) {
    if constexpr (detail::HasEnumNames<E>) {
      if (j.is_string()) {
        const auto& names = EnumNames<E>::kNames;
        // A member's value is its index in kNames: with the names "Cup" and "Shoe", the text
        // "Shoe" matches at 1 and gives E(1). The comparison is case-sensitive.
        for (size_t i = 0; i < names.size(); ++i)
          if (names[i] == j.get<std::string>()) {
            v = E(i);
            return;
          }
        ctx.Error("unknown value \"" + j.get<std::string>() + "\"");
        return;
      }
    }
    if (!j.is_number_integer()) return ctx.Error("expected an enum value, got " + detail::JsonTypeName(j));
    if constexpr (detail::HasEnumNames<E>) {
      // A number names a member by its place; one past the members names none.
      const auto& names = EnumNames<E>::kNames;
      // The negative check also catches unsigned numbers above the int64_t range, which turn
      // negative in the conversion.
      if (j.get<int64_t>() < 0 || j.get<int64_t>() >= int64_t(names.size()))
        return ctx.Error("the number " + j.dump() + " names no value (0 to " + std::to_string(names.size() - 1) + ")");
    }
    v = E(j.get<int>());
  }
  static json Save(E v) {
    if constexpr (detail::HasEnumNames<E>) {
      // A negative value becomes a huge size_t, so the single test below sends it, like one past
      // the table, to the numeric form.
      size_t i = size_t(v);
      if (i < EnumNames<E>::kNames.size()) return std::string(EnumNames<E>::kNames[i]);
    }
    return int(v);
  }
};

template <typename T>
struct FieldTraits<std::vector<T>> {
  using Elem = FieldTraits<T>;
  static constexpr FieldKind kKind = FieldKind::List;
  static std::string Detail() { return std::string(ToString(Elem::kKind)); }
  static void Load(std::vector<T>& v, const json& j, LoadContext& ctx) {
    if (!j.is_array()) {
      ctx.Error("expected a list, got " + detail::JsonTypeName(j));
      return;
    }
    // Sized first so that deferred references can keep element addresses.
    v.clear();
    // The vector was emptied first, so each element starts from its default; one that is refused
    // still holds its place, and later indexes do not shift.
    v.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      // Pushed before the element loads because Defer stores the current location: a reference in
      // element 2 still carries "[2]" when it is looked up later.
      ctx.PushLocation("[" + std::to_string(i) + "]");
      // A list of references is what the component walks; a hole in it is a fault, not "none".
      if (j[i].is_null() && (Elem::kKind == FieldKind::ObjectRef || Elem::kKind == FieldKind::ComponentRef))
        ctx.Error("a list of references holds null");
      else
        Elem::Load(v[i], j[i], ctx);
      ctx.PopLocation();
    }
  }
  static json Save(const std::vector<T>& v) {
    // Starts as an array so that an empty vector is saved as [] and not as null, which Load would
    // refuse.
    json out = json::array();
    for (const T& e : v) out.push_back(Elem::Save(e));
    return out;
  }
  static void Copy(const std::vector<T>& from, std::vector<T>& to, CopyContext& ctx) {
    to.clear();
    to.resize(from.size());
    for (size_t i = 0; i < from.size(); ++i) Elem::Copy(from[i], to[i], ctx);
  }
};

template <typename T, size_t N>
struct FieldTraits<std::array<T, N>> {
  using Elem = FieldTraits<T>;
  static constexpr FieldKind kKind = FieldKind::List;
  static std::string Detail() { return std::string(ToString(Elem::kKind)); }
  static void Load(std::array<T, N>& v, const json& j, LoadContext& ctx) {
    if (!j.is_array() || j.size() != N) {
      ctx.Error("expected a list of " + std::to_string(N) + ", got " + detail::JsonTypeName(j));
      return;
    }
    for (size_t i = 0; i < N; ++i) Elem::Load(v[i], j[i], ctx);
  }
  static json Save(const std::array<T, N>& v) {
    json out = json::array();
    for (const T& e : v) out.push_back(Elem::Save(e));
    return out;
  }
  static void Copy(const std::array<T, N>& from, std::array<T, N>& to, CopyContext& ctx) {
    for (size_t i = 0; i < N; ++i) Elem::Copy(from[i], to[i], ctx);
  }
};

// A reference to an object of the same file: {"ref": "Body/Head"}; null for none.
template <>
struct FieldTraits<Ref<SceneObject>> {
  static constexpr FieldKind kKind = FieldKind::ObjectRef;
  static std::string Detail() { return "SceneObject"; }
  static void Load(Ref<SceneObject>& v, const json& j, LoadContext& ctx);
  static json Save(const Ref<SceneObject>& v);
  static void Copy(const Ref<SceneObject>& from, Ref<SceneObject>& to, CopyContext& ctx) {
    to = ctx.MapObject(from.get());
  }
};
// Reads the path out of {"ref": "..."}; false (with an error) for anything else but null.
bool ReadRefPath(const json& j, std::string& path, LoadContext& ctx);
json SaveRefPath(const SceneObject* target);
// Reads a reference and, once every object of the file exists, hands its object and path to set.
template <typename Set>
void LoadRef(const json& j, LoadContext& ctx, Set set) {
  std::string path;
  // Null also returns here, without an error and with nothing queued, so the caller has to clear
  // its reference beforehand.
  if (!ReadRefPath(j, path, ctx)) return;
  // The path and set are held by value because this call has returned by the time the function
  // runs. ctx is held by reference, which works since ctx owns the queue; whatever set refers to
  // must stay in place until RunDeferred.
  ctx.Defer([path, &ctx, set] {
    SceneObject* o = ctx.ResolvePath(path);
    if (!o) return ctx.Error("no object at \"" + path + "\"");
    set(*o, path);
  });
}

// A reference to a component on an object of the same file: {"ref": "Body/Head"} takes the
// first component of the field's type there.
template <detail::ComponentType C>
struct FieldTraits<Ref<C>> {
  static constexpr FieldKind kKind = FieldKind::ComponentRef;
  static std::string Detail() { return std::string(C::kTypeName); }
  static void Load(Ref<C>& v, const json& j, LoadContext& ctx) {
    // Cleared at once, so null, a malformed reference or a failed lookup leaves the field at none
    // rather than at its former target.
    v.reset();
    LoadRef(j, ctx, [&v, &ctx](SceneObject& o, const std::string& path) {
      C* c = o.GetComponent<C>();
      if (!c) return ctx.Error("\"" + path + "\" has no " + std::string(C::kTypeName));
      v = c;
    });
  }
  static json Save(const Ref<C>& v) { return SaveRefPath(v ? &v->object() : nullptr); }
  static void Copy(const Ref<C>& from, Ref<C>& to, CopyContext& ctx) {
    // MapComponent deals in Component pointers; the cast down to C relies on each original having
    // been mapped to a copy of the same type.
    to = static_cast<C*>(ctx.MapComponent(from.get()));
  }
};

// A resource: its path as a string; null for none.
template <typename T>
struct FieldTraits<Asset<T>> {
  static constexpr FieldKind kKind = FieldKind::Resource;
  static std::string Detail() { return std::string(T::kAssetName); }
  static void Load(Asset<T>& v, const json& j, LoadContext& ctx) {
    v = {};
    if (j.is_null()) return;
    if (!j.is_string()) return ctx.Error("expected a resource path, got " + detail::JsonTypeName(j));
    v.path = j.get<std::string>();
    if (v.path.empty()) return;
    v.ptr = ctx.resources().template Load<T>(v.path);
    // The path stays in v after a failed load, so saving writes it back and the reference is not
    // lost.
    if (!v.ptr) ctx.Error("missing " + Detail() + " \"" + v.path + "\"");
  }
  static json Save(const Asset<T>& v) { return v.path.empty() ? json(nullptr) : json(v.path); }
  static void Copy(const Asset<T>& from, Asset<T>& to, CopyContext&) { to = from; }
};

// Plain structs inside components: give them
//   static void Reflect(StructFields<S>& f) { f("speed", &S::speed); f("target", &S::target); }
template <typename S>
class StructFields {
 public:
  // One field with its type erased: the functions know the member and its traits, so fields of
  // different types fit in one list.
  struct Entry {
    std::string name;
    std::function<void(S&, const json&, LoadContext&)> load;
    std::function<json(const S&)> save;
    std::function<void(const S&, S&, CopyContext&)> copy;
  };
  // Called from S::Reflect for each field. The lambdas capture the member pointer m and no object,
  // so one entry serves every instance of S.
  template <typename F>
  void operator()(std::string name, F S::*m) {
    entries.push_back({std::move(name),
                       [m](S& s, const json& j, LoadContext& c) { FieldTraits<F>::Load(s.*m, j, c); },
                       [m](const S& s) { return FieldTraits<F>::Save(s.*m); },
                       [m](const S& a, S& b, CopyContext& c) { FieldTraits<F>::Copy(a.*m, b.*m, c); }});
  }
  std::vector<Entry> entries;
  // Runs S::Reflect once, on first use, and shares the result; the static local makes concurrent
  // first callers wait until the list is complete.
  static const StructFields& Get() {
    static const StructFields fields = [] {
      StructFields f;
      S::Reflect(f);
      return f;
    }();
    return fields;
  }
};

template <detail::Reflectable S>
struct FieldTraits<S> {
  static constexpr FieldKind kKind = FieldKind::Struct;
  static std::string Detail() { return {}; }
  static void Load(S& v, const json& j, LoadContext& ctx) {
    if (!j.is_object()) return ctx.Error("expected an object, got " + detail::JsonTypeName(j));
    const auto& fields = StructFields<S>::Get().entries;
    // Walks the JSON keys, not the fields: a field absent from the content keeps its current
    // value, and an unknown key is reported while the rest still load.
    for (auto it = j.begin(); it != j.end(); ++it) {
      auto f = std::find_if(fields.begin(), fields.end(), [&](auto& e) { return e.name == it.key(); });
      if (f == fields.end()) {
        ctx.Error("unknown field \"" + it.key() + "\"");
        continue;
      }
      ctx.PushLocation(it.key());
      f->load(v, it.value(), ctx);
      ctx.PopLocation();
    }
  }
  static json Save(const S& v) {
    json out = json::object();
    for (auto& f : StructFields<S>::Get().entries) out[f.name] = f.save(v);
    return out;
  }
  // Goes field by field, so a reference within the struct is remapped instead of still leading to
  // the original's object.
  static void Copy(const S& from, S& to, CopyContext& ctx) {
    for (auto& f : StructFields<S>::Get().entries) f.copy(from, to, ctx);
  }
};

}  // namespace engine
