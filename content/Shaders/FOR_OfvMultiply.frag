#include "FOR_Ofv.glsl"

// Multiplied over what is behind: white leaves it, the tint darkens it by its alpha.
void main() {
  vec4 c = FanColor();
  o_color = vec4(mix(vec3(1.0), c.rgb, c.a), 1.0);
}
