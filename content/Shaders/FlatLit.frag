// Lambert with ambient on per-face normals: the flat, low-poly look.
#include "Lighting.glsl"
in vec4 v_albedo;
in vec3 v_ambient;
in vec3 v_direct;
in vec4 v_shadowCoord;
in vec3 v_worldPos;
uniform vec4 _EmissionColor;
out vec4 o_color;

void main() {
  float lit = ShadowFactor(v_shadowCoord);
  vec3 c = v_albedo.rgb * (v_ambient + v_direct * lit) + _EmissionColor.rgb;
  o_color = vec4(mix(c, u_fogColor, FogFactor(v_worldPos)), v_albedo.a);
}
