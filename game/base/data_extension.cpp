/*
 * Formats numbers for display, parses integers out of table text and clamps values. Nothing here
 * keeps state, and bad input gives a plain fallback instead of an error.
 */
#include "game/base/data_extension.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace lockup::DataExtension {

std::string ToD2(int val) {
  if (val < 0) return "00";
  if (val < 10) return "0" + std::to_string(val);
  return std::to_string(val);
}

// Whole hours are dropped: 3725 leaves 125 seconds and gives "02:05".
std::string ToMinute(int val) {
  int s = val % 3600;
  return ToD2(s / 60) + ":" + ToD2(s % 60);
}

// Halves go to the even neighbour, so 0.125 becomes 12.5 and then "12%".
std::string ToPercent(float val) {
  float product = val * 100.0f;  // single precision, as shown
  return std::to_string(RoundToInt(product)) + "%";
}

int RoundToInt(float val) { return int(std::nearbyint(val)); }  // default rounding: halves to even

int ParseInt(std::string_view val) {
  size_t b = 0, e = val.size();
  while (b < e && (val[b] == ' ' || val[b] == '\t')) ++b;
  while (e > b && (val[e - 1] == ' ' || val[e - 1] == '\t' || val[e - 1] == '\r' || val[e - 1] == '\n')) --e;
  if (b == e) return 0;
  bool negative = false;
  if (val[b] == '+' || val[b] == '-') negative = val[b++] == '-';
  if (b == e) return 0;
  long long n = 0;
  for (size_t i = b; i < e; ++i) {
    if (val[i] < '0' || val[i] > '9') return 0;
    n = n * 10 + (val[i] - '0');
    // One past the maximum is let through here so that "-2147483648" can still be negated below;
    // the same digits without the sign fail the final check. Stopping this early also keeps n far
    // from overflowing.
    if (n > (long long)std::numeric_limits<int>::max() + 1) return 0;  // out of range does not parse
  }
  if (negative) n = -n;
  if (n > std::numeric_limits<int>::max() || n < std::numeric_limits<int>::min()) return 0;
  return int(n);
}

// The bounds may come in either order: Clamp(12, 10, 0) gives 10.
float Clamp(float val, float a, float b) {
  float lo = a < b ? a : b, hi = a < b ? b : a;
  return val < lo ? lo : val > hi ? hi : val;
}

int Clamp(int val, int a, int b) {
  int lo = a < b ? a : b, hi = a < b ? b : a;
  return val < lo ? lo : val > hi ? hi : val;
}

float Clamp01(float val) { return Clamp(val, 0.0f, 1.0f); }
float Abs(float val) { return std::fabs(val); }

bool QuickEquals(std::string_view a, const std::string* b) { return b && a == *b; }

}  // namespace lockup::DataExtension
