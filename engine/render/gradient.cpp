/*
 * Samples a colour gradient piecewise linearly, holding the end colours outside the key range.
 */
#include "engine/render/gradient.h"

#include "engine/content/field_traits.h"

namespace engine {

void GradientKey::Reflect(StructFields<GradientKey>& f) {
  f("time", &GradientKey::time);
  f("color", &GradientKey::color);
}

Color Gradient::Evaluate(float t) const {
  if (keys.empty()) return Color::White();
  if (t <= keys.front().time) return keys.front().color;
  // Keys sharing a time form a hard step; t exactly there takes the first one's colour.
  for (size_t i = 1; i < keys.size(); ++i)
    if (t <= keys[i].time) {
      float span = keys[i].time - keys[i - 1].time;
      // Keys at 0.2 and 0.6 with t = 0.3 give weight 0.25.
      return Lerp(keys[i - 1].color, keys[i].color, span > 0 ? (t - keys[i - 1].time) / span : 1.0f);
    }
  return keys.back().color;
}

}  // namespace engine
