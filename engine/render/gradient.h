#pragma once
// Colour gradients (colour over lifetime, lines) and "a constant or random between two" values.
//
// Content forms: a gradient is {"keys": [[0, "#ffffffff"], [1, "#ffffff00"]]}; a RandomRange is
// a number or [min, max]; a RandomColor is a colour or [colourA, colourB].

#include <vector>

#include "engine/content/asset.h"
#include "engine/core/math.h"
#include "engine/core/random.h"

namespace engine {

struct GradientKey {
  float time = 0;  // 0..1
  Color color = Color::White();
  static void Reflect(StructFields<GradientKey>& f);
};

struct Gradient {
  std::vector<GradientKey> keys;  // sorted by time; empty reads as white
  Color Evaluate(float t) const;
  static Gradient Between(Color a, Color b) { return {{{0, a}, {1, b}}}; }
};

struct RandomRange {
  float min = 0, max = 0;
  RandomRange() = default;
  RandomRange(float v) : min(v), max(v) {}
  RandomRange(float a, float b) : min(a), max(b) {}
  bool constant() const { return min == max; }
  float Pick(Random& r) const { return constant() ? min : r.Range(min, max); }
};

struct RandomColor {
  Color min = Color::White(), max = Color::White();
  RandomColor() = default;
  RandomColor(Color c) : min(c), max(c) {}
  RandomColor(Color a, Color b) : min(a), max(b) {}
  bool constant() const { return min == max; }
  Color Pick(Random& r) const { return constant() ? min : Lerp(min, max, r.Value()); }
};

}  // namespace engine
