/*
 * Maps a normalised time to a progress value, by a closed-form function or a designer curve, and
 * converts eases to and from their names. ApplyEase keeps no state: it picks one formula per ease,
 * and the bounce and elastic cases lean on OutBounce and ElasticShift. The InOut cases handle the
 * two halves of the time separately. ToString and ParseEase share one name table indexed by enum
 * value, so the order of the table and of the enum must match.
 */
#include "engine/tween/ease.h"

#include <algorithm>
#include <cmath>

#include "engine/core/curve.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kHalfPi = kPi / 2;
constexpr float kTwoPi = kPi * 2;

// Four parabolas of the same steepness, each shifted to its own low point. Since n equals d * d,
// neighbouring arcs meet at exactly 1. For t = 0.5 the second arc applies: 0.5 - 1.5/2.75 is
// -0.04545, and 7.5625 * 0.002066 + 0.75 gives 0.765625.
float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

// The phase shift that makes the wave pass through the ends.
float ElasticShift(float amplitude, float period) {
  // asin needs an argument of at most 1, hence the split. At amplitude 1 both formulas agree, as
  // asin(1) is a quarter turn.
  return amplitude <= 1 ? period / 4 : period / kTwoPi * std::asin(1 / amplitude);
}

}  // namespace

float ApplyEase(Ease ease, float t, const EaseOptions& o) {
  const float s = o.overshoot;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InSine: return 1 - std::cos(t * kHalfPi);
    case Ease::OutSine: return std::sin(t * kHalfPi);
    case Ease::InOutSine: return -0.5f * (std::cos(kPi * t) - 1);
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return -t * (t - 2);
    case Ease::InOutQuad:
      // Doubling t makes 1 the midpoint. For t = 0.75: 1.5, then 0.5, then -0.5 * (0.5 * -1.5 - 1)
      // = 0.875.
      t *= 2;
      if (t < 1) return 0.5f * t * t;
      t -= 1;
      return -0.5f * (t * (t - 2) - 1);
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: t -= 1; return t * t * t + 1;
    case Ease::InOutCubic:
      t *= 2;
      if (t < 1) return 0.5f * t * t * t;
      t -= 2;
      return 0.5f * (t * t * t + 2);
    case Ease::InQuart: return t * t * t * t;
    case Ease::OutQuart: t -= 1; return -(t * t * t * t - 1);
    case Ease::InOutQuart:
      t *= 2;
      if (t < 1) return 0.5f * t * t * t * t;
      t -= 2;
      return -0.5f * (t * t * t * t - 2);
    case Ease::InQuint: return t * t * t * t * t;
    case Ease::OutQuint: t -= 1; return t * t * t * t * t + 1;
    case Ease::InOutQuint:
      t *= 2;
      if (t < 1) return 0.5f * t * t * t * t * t;
      t -= 2;
      return 0.5f * (t * t * t * t * t + 2);
    // The power alone gives 2^-10 at t = 0, so the end is returned exactly.
    case Ease::InExpo: return t <= 0 ? 0 : std::exp2(10 * (t - 1));
    case Ease::OutExpo: return t >= 1 ? 1 : 1 - std::exp2(-10 * t);
    case Ease::InOutExpo:
      if (t <= 0) return 0;
      if (t >= 1) return 1;
      t *= 2;
      if (t < 1) return 0.5f * std::exp2(10 * (t - 1));
      return 0.5f * (2 - std::exp2(-10 * (t - 1)));
    // The clamp keeps the root real when t lies slightly outside [0, 1]; otherwise the result
    // would be NaN.
    case Ease::InCirc: return 1 - std::sqrt(std::max(0.0f, 1 - t * t));
    case Ease::OutCirc: t -= 1; return std::sqrt(std::max(0.0f, 1 - t * t));
    case Ease::InOutCirc:
      t *= 2;
      if (t < 1) return -0.5f * (std::sqrt(std::max(0.0f, 1 - t * t)) - 1);
      t -= 2;
      return 0.5f * (std::sqrt(std::max(0.0f, 1 - t * t)) + 1);
    case Ease::InBack: return t * t * ((s + 1) * t - s);
    case Ease::OutBack: t -= 1; return t * t * ((s + 1) * t + s) + 1;
    case Ease::InOutBack: {
      // Each half is scaled by 0.5, which would shrink the swing; the larger overshoot brings it
      // back to about 10 % at the default.
      const float s2 = s * 1.525f;
      t *= 2;
      if (t < 1) return 0.5f * (t * t * ((s2 + 1) * t - s2));
      t -= 2;
      return 0.5f * (t * t * ((s2 + 1) * t + s2) + 2);
    }
    case Ease::InElastic:
    case Ease::OutElastic:
    case Ease::InOutElastic: {
      if (t <= 0) return 0;
      if (t >= 1) return 1;
      const bool inOut = ease == Ease::InOutElastic;
      const float p = o.period > 0 ? o.period : (inOut ? 0.45f : 0.3f);
      // Keeps the wave tall enough to reach the end values.
      const float a = std::max(1.0f, o.amplitude);
      const float shift = ElasticShift(a, p);
      if (ease == Ease::InElastic) {
        t -= 1;
        return -(a * std::exp2(10 * t) * std::sin((t - shift) * kTwoPi / p));
      }
      if (ease == Ease::OutElastic) return a * std::exp2(-10 * t) * std::sin((t - shift) * kTwoPi / p) + 1;
      // Time now runs from -1 to 1, and both halves give 0.5 at 0.
      t = t * 2 - 1;
      if (t < 0) return -0.5f * (a * std::exp2(10 * t) * std::sin((t - shift) * kTwoPi / p));
      return a * std::exp2(-10 * t) * std::sin((t - shift) * kTwoPi / p) * 0.5f + 1;
    }
    case Ease::InBounce: return 1 - OutBounce(1 - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce:
      if (t < 0.5f) return (1 - OutBounce(1 - 2 * t)) * 0.5f;
      return (1 + OutBounce(2 * t - 1)) * 0.5f;
    case Ease::Count: break;
  }
  // Ease::Count and values outside the enum behave as linear.
  return t;
}

// Only time is normalised; the curve's values are returned as they are.
float EvaluateNormalized(const Curve& curve, float t) {
  if (curve.empty()) return t;
  const float start = curve.keys().front().time;
  return curve.Evaluate(start + t * curve.duration());
}

std::string_view ToString(Ease ease) {
  size_t i = size_t(ease);
  return i < EnumNames<Ease>::kNames.size() ? EnumNames<Ease>::kNames[i] : std::string_view("?");
}

// Matches the whole name, case included; out is written only on success.
bool ParseEase(std::string_view name, Ease& out) {
  const auto& names = EnumNames<Ease>::kNames;
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) {
      out = Ease(i);
      return true;
    }
  return false;
}

}  // namespace engine
