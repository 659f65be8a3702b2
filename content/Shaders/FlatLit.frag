// Lambert with ambient on per-face normals: the flat, low-poly look.
#include "Lighting.glsl"
in vec4 v_ambient;
in vec3 v_direct;
in vec3 v_shadowCoord;
in vec3 v_toCamera;
uniform vec4 _EmissionColor;
out vec4 o_color;

void main() {
  vec3 c = v_ambient.rgb + v_direct * ShadowFactor(v_shadowCoord) + _EmissionColor.rgb;
  o_color = vec4(mix(c, u_fogColor, FogFactor(v_toCamera)), v_ambient.a);
}
