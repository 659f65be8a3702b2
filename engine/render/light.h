#pragma once
// Lights. Directional lights shine along their object's forward (+z) on the layers in their
// culling mask; lit shaders take the two brightest that reach a draw's layer. The brightest
// directional light with shadows on casts the shadow map (QualitySettings).

#include <array>
#include <string_view>
#include "engine/core/component.h"
#include "engine/core/instance_list.h"
#include "engine/core/math.h"

namespace engine {

enum class LightType { Directional };
enum class LightShadows { None, Hard, Soft };

// Enum names as content writes them (see engine/content/field_traits.h).
template <typename E>
struct EnumNames;
template <>
struct EnumNames<LightType> {
  static constexpr std::array<std::string_view, 1> kNames{"Directional"};
};
template <>
struct EnumNames<LightShadows> {
  static constexpr std::array<std::string_view, 3> kNames{"None", "Hard", "Soft"};
};

class Light : public Component, public Listed<Light> {
  LOCKUP_COMPONENT(Light)
 public:
  LightType type = LightType::Directional;
  Color color{1.0f, 0.97f, 0.92f, 1};
  float intensity = 1;
  int cullingMask = -1;  // bit per layer
  LightShadows shadows = LightShadows::None;
  float shadowStrength = 0.65f;  // 0: no darkening, 1: only ambient in shadow
  float shadowBias = 0.04f;      // world units along the surface normal

  // Direction the light travels, and towards the light (what shaders use).
  Vec3 direction() const;
  bool Lights(int layer) const { return (cullingMask >> (layer & 31)) & 1; }
};

}  // namespace engine
