/*
 * Evaluates a curve by wrapping the time into the key range, finding the two keys around it and
 * blending them with cubic Hermite weights. The search is binary, so the constructor and AddKey
 * both keep the keys ordered by time.
 */
#include "engine/core/curve.h"

#include <algorithm>
#include <cmath>

namespace engine {

Curve::Curve(std::vector<Keyframe> keys, CurveWrap wrap) : keys_(std::move(keys)), wrap_(wrap) {
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

Curve Curve::Linear(float t0, float v0, float t1, float v1) {
  float slope = t1 == t0 ? 0 : (v1 - v0) / (t1 - t0);
  return Curve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

Curve Curve::Constant(float value) { return Curve({{0, value, 0, 0}, {1, value, 0, 0}}); }

Curve Curve::EaseInOut(float t0, float v0, float t1, float v1) {
  return Curve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

void Curve::AddKey(const Keyframe& k) {
  auto at = std::upper_bound(keys_.begin(), keys_.end(), k.time,
                             [](float t, const Keyframe& x) { return t < x.time; });
  keys_.insert(at, k);
}

float Curve::Evaluate(float t) const {
  if (keys_.empty()) return 0;
  if (keys_.size() == 1) return keys_[0].value;
  const float start = keys_.front().time, end = keys_.back().time, length = end - start;
  if (length > 0 && (t < start || t > end)) {
    if (wrap_ == CurveWrap::Loop) {
      // fmod keeps the sign of its input, hence the second pass: over keys from 0 to 1, -0.25
      // becomes 0.75.
      t = start + std::fmod(std::fmod(t - start, length) + length, length);
    } else if (wrap_ == CurveWrap::PingPong) {
      // A trip there and back takes 2 * length: over keys from 0 to 1, 1.25 reflects to 0.75.
      float u = std::fmod(std::fmod(t - start, 2 * length) + 2 * length, 2 * length);
      t = start + (u > length ? 2 * length - u : u);
    }
  }
  if (t <= start) return keys_.front().value;
  if (t >= end) return keys_.back().value;
  // The two returns above take the ends, which leaves t between two keys: hi is the first key
  // later than t, and hi - 1 the one at or before it.
  auto hi = std::upper_bound(keys_.begin(), keys_.end(), t,
                             [](float v, const Keyframe& k) { return v < k.time; });
  const Keyframe& b = *hi;
  const Keyframe& a = *(hi - 1);
  float dt = b.time - a.time;
  if (dt <= 0) return b.value;
  float s = (t - a.time) / dt;
  if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;  // stepped key
  float s2 = s * s, s3 = s2 * s;
  float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
  // Tangents are slopes per unit of time while s runs from 0 to 1, so dt scales them. Halfway, the
  // value weights are 0.5 each and the tangent weights 0.125 and -0.125.
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace engine
