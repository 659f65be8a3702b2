#pragma once
// Designer curves: key frames with tangents, evaluated as cubic Hermite segments.

#include <string_view>
#include <vector>

namespace engine {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;
  float outTangent = 0;
  bool operator==(const Keyframe&) const = default;
};

enum class CurveWrap { Clamp, Loop, PingPong };

class Curve {
 public:
  static constexpr std::string_view kAssetName = "Curve";

  Curve() = default;
  explicit Curve(std::vector<Keyframe> keys, CurveWrap wrap = CurveWrap::Clamp);
  static Curve Linear(float t0, float v0, float t1, float v1);
  static Curve Constant(float value);
  // Smooth from (0, 0) to (1, 1) with flat ends.
  static Curve EaseInOut(float t0 = 0, float v0 = 0, float t1 = 1, float v1 = 1);

  // Value at t; before the first key and after the last, per the wrap mode (Clamp holds the ends).
  float Evaluate(float t) const;
  const std::vector<Keyframe>& keys() const { return keys_; }
  void AddKey(const Keyframe& k);  // kept sorted by time
  CurveWrap wrap() const { return wrap_; }
  void SetWrap(CurveWrap w) { wrap_ = w; }
  bool empty() const { return keys_.empty(); }
  float duration() const { return keys_.empty() ? 0 : keys_.back().time - keys_.front().time; }
  bool operator==(const Curve&) const = default;

 private:
  std::vector<Keyframe> keys_;
  CurveWrap wrap_ = CurveWrap::Clamp;
};

}  // namespace engine
