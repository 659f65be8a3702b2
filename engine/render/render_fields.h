/*
 * Turns the render module's value types into JSON and back through FieldTraits specialisations.
 * Each Load checks the JSON's form before it reads, and reports a form it can't use through the
 * LoadContext rather than throwing. Save writes the shortest form that Load takes back, so a
 * constant range or colour becomes one value instead of a pair.
 */
#pragma once
// How the render module's own field types read from content: gradients and the "constant or
// random between two" values. Included wherever those fields are registered or reflected.

#include "engine/content/field_traits.h"
#include "engine/render/camera.h"
#include "engine/render/gradient.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"

namespace engine {

// A number, or [min, max].
template <>
struct FieldTraits<RandomRange> : PlainCopy<RandomRange> {
  static constexpr FieldKind kKind = FieldKind::Vec2;
  static std::string Detail() { return "RandomRange"; }
  static void Load(RandomRange& v, const json& j, LoadContext& ctx) {
    if (j.is_number()) {
      v = RandomRange(j.get<float>());
    } else if (j.is_array() && j.size() == 2 && j[0].is_number() && j[1].is_number()) {
      v = RandomRange(j[0].get<float>(), j[1].get<float>());
    } else {
      // The error path assigns nothing, so v keeps the value it had before the load.
      ctx.Error("expected a number or [min, max], got " + detail::JsonTypeName(j));
    }
  }
  // A range of 3 to 3 is saved as 3, and one of 2 to 5 as [2, 5].
  static json Save(const RandomRange& v) { return v.constant() ? json(v.min) : json::array({v.min, v.max}); }
};

// A colour, or [colourA, colourB].
template <>
struct FieldTraits<RandomColor> : PlainCopy<RandomColor> {
  static constexpr FieldKind kKind = FieldKind::Color;
  static std::string Detail() { return "RandomColor"; }
  static void Load(RandomColor& v, const json& j, LoadContext& ctx) {
    // One colour may itself be an array, so length alone can't mark a pair: the first element must
    // be a string or an array too. [1, 0] has a number first and is read as a single colour.
    if (j.is_array() && j.size() == 2 && (j[0].is_string() || j[0].is_array())) {
      Color a, b;
      FieldTraits<Color>::Load(a, j[0], ctx);
      FieldTraits<Color>::Load(b, j[1], ctx);
      v = RandomColor(a, b);
    } else {
      Color c;
      FieldTraits<Color>::Load(c, j, ctx);
      v = RandomColor(c);
    }
  }
  static json Save(const RandomColor& v) {
    if (v.constant()) return FieldTraits<Color>::Save(v.min);
    return json::array({FieldTraits<Color>::Save(v.min), FieldTraits<Color>::Save(v.max)});
  }
};

// {"keys": [[time, colour], …]} or a list of {"time", "color"} objects.
template <>
struct FieldTraits<Gradient> : PlainCopy<Gradient> {
  static constexpr FieldKind kKind = FieldKind::Struct;
  static std::string Detail() { return "Gradient"; }
  static void Load(Gradient& v, const json& j, LoadContext& ctx) {
    const json* keys = &j;
    if (j.is_object() && j.contains("keys")) keys = &j["keys"];
    // Returns before the keys are cleared, so a wrong form leaves the old gradient in place.
    if (!keys->is_array()) return ctx.Error("expected {\"keys\": [[time, colour], …]}, got " + detail::JsonTypeName(j));
    v.keys.clear();
    for (const json& k : *keys) {
      GradientKey key;
      if (k.is_array() && k.size() == 2 && k[0].is_number()) {
        key.time = k[0].get<float>();
        FieldTraits<Color>::Load(key.color, k[1], ctx);
      } else if (k.is_object()) {
        FieldTraits<GradientKey>::Load(key, k, ctx);
      } else {
        // One bad key is reported and left out; the others still load.
        ctx.Error("a gradient key is [time, colour]");
        continue;
      }
      v.keys.push_back(key);
    }
    // Content may list keys in any order. The stable sort keeps keys with equal times in the order
    // written.
    std::stable_sort(v.keys.begin(), v.keys.end(), [](auto& a, auto& b) { return a.time < b.time; });
  }
  static json Save(const Gradient& v) {
    json keys = json::array();
    for (auto& k : v.keys) keys.push_back(json::array({k.time, FieldTraits<Color>::Save(k.color)}));
    // The nested braces make a JSON object with one member, "keys", which is the form Load looks
    // for first.
    return {{"keys", keys}};
  }
};

}  // namespace engine
