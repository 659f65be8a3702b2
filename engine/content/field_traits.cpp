/*
 * Turns JSON into rotations, colours, curves and object references, and writes them back as JSON.
 * Each loader tests the shape of the value against the forms it accepts, and reports to the
 * LoadContext when none matches, which leaves a rotation, colour or curve at its old value.
 * References work differently: the field is emptied first and filled by a deferred step, once the
 * objects of the file exist.
 */
#include "engine/content/field_traits.h"

#include <cmath>

#include "engine/content/resources.h"

namespace engine {
namespace detail {

// The wording completes messages that end in "got ". A list carries its length so that a wrong
// count shows: [1, 2] for a Vec3 gives "expected 3 numbers, got a list of 2".
std::string JsonTypeName(const json& j) {
  switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a bool";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "an integer";
    case json::value_t::number_float: return "a number";
    case json::value_t::string: return "a string";
    case json::value_t::array: return "a list of " + std::to_string(j.size());
    case json::value_t::object: return "an object";
    default: return "an unsupported value";
  }
}

// The length is tested before anything is written, so callers can try one length after another on
// the same buffer. A bad element stops the loop with the earlier ones already written, so out
// counts only when the result is true.
bool ReadFloats(const json& j, float* out, size_t n) {
  if (!j.is_array() || j.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (!j[i].is_number()) return false;
    out[i] = j[i].get<float>();
    if (!std::isfinite(out[i])) return false;  // beyond the float range
  }
  return true;
}

}  // namespace detail

void FieldTraits<Quat>::Load(Quat& v, const json& j, LoadContext& ctx) {
  float f[4];
  if (detail::ReadFloats(j, f, 3)) {
    v = math::Euler({f[0], f[1], f[2]});
  } else if (j.is_object() && j.contains("quaternion") && detail::ReadFloats(j["quaternion"], f, 4)) {
    // Content puts w last, but the constructor takes it first.
    Quat q(f[3], f[0], f[1], f[2]);
    float length = glm::length(q);
    // Finite components can still overflow to an infinite length, hence the second test. [0, 0, 0,
    // 2] passes with length 2 and is stored as [0, 0, 0, 1].
    if (!(length > 1e-6f) || !std::isfinite(length)) return ctx.Error("a quaternion needs a non-zero length");
    v = q / length;
  } else {
    ctx.Error("expected Euler angles [x, y, z] or {\"quaternion\": [x, y, z, w]}, got " +
              detail::JsonTypeName(j));
  }
}

json FieldTraits<Quat>::Save(const Quat& v) {
  Vec3 e = math::ToEuler(v);
  return json::array({e.x, e.y, e.z});
}

void FieldTraits<Color>::Load(Color& v, const json& j, LoadContext& ctx) {
  float f[4];
  if (j.is_string()) {
    if (!Color::FromHex(j.get<std::string>(), v)) ctx.Error("bad colour \"" + j.get<std::string>() + "\"");
  } else if (detail::ReadFloats(j, f, 4)) {
    v = Color(f[0], f[1], f[2], f[3]);
  } else if (detail::ReadFloats(j, f, 3)) {
    v = Color(f[0], f[1], f[2], 1);
  } else {
    ctx.Error("expected a colour \"#rrggbb[aa]\" or [r, g, b, a], got " + detail::JsonTypeName(j));
  }
}

// Writes four numbers even when the colour was read from hex text or from three numbers.
json FieldTraits<Color>::Save(const Color& v) { return json::array({v.r, v.g, v.b, v.a}); }

bool ParseCurve(const json& j, Curve& out, std::string& error) {
  if (!j.is_object() || !j.contains("keys") || !j["keys"].is_array()) {
    error = "a curve needs a list of \"keys\"";
    return false;
  }
  std::vector<Keyframe> keys;
  for (const json& k : j["keys"]) {
    // A two-number key keeps zero tangents, because the try for four fails on the length before it
    // writes: [1, 5] becomes time 1, value 5, tangents 0 and 0.
    float f[4] = {0, 0, 0, 0};
    if (!detail::ReadFloats(k, f, 4) && !detail::ReadFloats(k, f, 2)) {
      error = "a key is [time, value] or [time, value, inTangent, outTangent]";
      return false;
    }
    keys.push_back({f[0], f[1], f[2], f[3]});
  }
  CurveWrap wrap = CurveWrap::Clamp;
  std::string w = "Clamp";
  if (auto it = j.find("wrap"); it != j.end()) {
    if (!it->is_string()) {
      error = "\"wrap\" must be Clamp, Loop or PingPong, got " + detail::JsonTypeName(*it);
      return false;
    }
    w = it->get<std::string>();
  }
  if (w == "Loop") wrap = CurveWrap::Loop;
  else if (w == "PingPong") wrap = CurveWrap::PingPong;
  else if (w != "Clamp") {
    error = "unknown wrap \"" + w + "\"";
    return false;
  }
  // Assigned only after the keys and the wrap have passed, so a failed parse leaves out as it was.
  out = Curve(std::move(keys), wrap);
  return true;
}

void FieldTraits<Curve>::Load(Curve& v, const json& j, LoadContext& ctx) {
  if (j.is_string()) {
    auto curve = ctx.resources().Load<Curve>(j.get<std::string>());
    // The resource's curve is copied into the field and its path is not kept, so Save writes the
    // keys inline.
    if (curve) v = *curve;
    else ctx.Error("missing Curve \"" + j.get<std::string>() + "\"");
    return;
  }
  std::string error;
  if (!ParseCurve(j, v, error)) ctx.Error(error);
}

json FieldTraits<Curve>::Save(const Curve& v) {
  json keys = json::array();
  for (auto& k : v.keys()) keys.push_back({k.time, k.value, k.inTangent, k.outTangent});
  const char* wrap = v.wrap() == CurveWrap::Loop ? "Loop" : v.wrap() == CurveWrap::PingPong ? "PingPong" : "Clamp";
  return {{"keys", keys}, {"wrap", wrap}};
}

bool ReadRefPath(const json& j, std::string& path, LoadContext& ctx) {
  // Null means no reference: it returns false as a fault does, but records no error.
  if (j.is_null()) return false;
  if (j.is_object() && j.size() == 1 && j.contains("ref") && j["ref"].is_string()) {
    path = j["ref"].get<std::string>();
    return true;
  }
  ctx.Error("expected a reference {\"ref\": \"path\"} or null, got " + detail::JsonTypeName(j));
  return false;
}

json SaveRefPath(const SceneObject* target) {
  if (!target) return nullptr;
  return {{"ref", target->transform().Path()}};
}

void FieldTraits<Ref<SceneObject>>::Load(Ref<SceneObject>& v, const json& j, LoadContext& ctx) {
  // Emptied at once, so null, a malformed value or a path that resolves to nothing leaves no
  // reference. The lambda below keeps the address of v, which must stay valid until RunDeferred.
  v.reset();
  LoadRef(j, ctx, [&v](SceneObject& o, const std::string&) { v = &o; });
}

json FieldTraits<Ref<SceneObject>>::Save(const Ref<SceneObject>& v) { return SaveRefPath(v.get()); }

}  // namespace engine
