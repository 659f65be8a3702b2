// Lambert with ambient on per-face normals: the flat, low-poly look.
#include "Lighting.glsl"
in vec3 v_worldPos;
in vec3 v_normal;
in vec4 v_color;
in vec2 v_uv;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _EmissionColor;
out vec4 o_color;

void main() {
  vec4 albedo = texture(_MainTex, v_uv) * _Color * v_color;
  vec3 n = normalize(v_normal);
  vec3 c = albedo.rgb * Lighting(n, v_worldPos) + _EmissionColor.rgb;
  o_color = vec4(ApplyFog(c, v_worldPos), albedo.a);
}
