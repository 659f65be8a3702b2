#pragma once
// Easing: the standard Penner functions by name, and designer curves used as easing.
// Every function maps a normalised time t in [0, 1] to a progress value, 0 at t = 0 and 1 at t = 1;
// Back and Elastic leave [0, 1] in between.

#include <array>
#include <string_view>

namespace engine {

class Curve;

enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
  Count
};

// Tuning of the Back and Elastic families.
struct EaseOptions {
  static constexpr float kDefaultOvershoot = 1.70158f;
  float overshoot = kDefaultOvershoot;  // Back: how far it swings past the ends
  float amplitude = 1;                  // Elastic: peak height (values below 1 count as 1)
  float period = 0;                     // Elastic: wave length in normalised time; 0: 0.3 (InOut: 0.45)
};

float ApplyEase(Ease ease, float t, const EaseOptions& options = {});

// A curve used as easing: t in [0, 1] spans the curve's keys from the first to the last.
// An empty curve is linear.
float EvaluateNormalized(const Curve& curve, float t);

// Declared by the content module (field_traits.h); the specialisations below let content name values.
template <typename E>
struct EnumNames;

template <>
struct EnumNames<Ease> {
  static constexpr std::array<std::string_view, size_t(Ease::Count)> kNames{
      "Linear",
      "InSine",    "OutSine",    "InOutSine",
      "InQuad",    "OutQuad",    "InOutQuad",
      "InCubic",   "OutCubic",   "InOutCubic",
      "InQuart",   "OutQuart",   "InOutQuart",
      "InQuint",   "OutQuint",   "InOutQuint",
      "InExpo",    "OutExpo",    "InOutExpo",
      "InCirc",    "OutCirc",    "InOutCirc",
      "InBack",    "OutBack",    "InOutBack",
      "InElastic", "OutElastic", "InOutElastic",
      "InBounce",  "OutBounce",  "InOutBounce"};
};

std::string_view ToString(Ease ease);
// False when the name is none of the above.
bool ParseEase(std::string_view name, Ease& out);

}  // namespace engine
