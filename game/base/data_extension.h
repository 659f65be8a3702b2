#pragma once
// Number and text formats, clamps and comparisons used all over the game.

#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace lockup::DataExtension {

std::string ToD2(int val);
std::string ToMinute(int val);
std::string ToPercent(float val);
// Nearest integer, halves to the even neighbour.
int RoundToInt(float val);
// The decimal integer in the text (spaces around and a sign allowed); 0 when it does not parse.
int ParseInt(std::string_view val);
float Clamp(float val, float a, float b);
int Clamp(int val, int a, int b);
float Clamp01(float val);
float Abs(float val);
template <typename T>
bool IsBetween(T val, T a, T b) {
  auto sign = [](T x) { return x > T{} ? 1 : x < T{} ? -1 : 0; };
  return sign(val - a) * sign(b - val) >= 0;
}
// Ordinal comparison; a missing b (null) is never equal.
bool QuickEquals(std::string_view a, const std::string* b);
inline bool QuickEquals(std::string_view a, const std::string& b) { return QuickEquals(a, &b); }

inline engine::Vec3 ChangeX(engine::Vec3 v, float x) { v.x = x; return v; }
inline engine::Vec3 ChangeY(engine::Vec3 v, float y) { v.y = y; return v; }
inline engine::Vec2 ChangeX(engine::Vec2 v, float x) { v.x = x; return v; }
inline engine::Vec2 ChangeY(engine::Vec2 v, float y) { v.y = y; return v; }
inline engine::Color ChangeA(engine::Color c, float a) { c.a = a; return c; }

}  // namespace lockup::DataExtension
