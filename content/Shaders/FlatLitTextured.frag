// FlatLit with a texture.
#include "Lighting.glsl"
in vec4 v_albedo;
in vec3 v_ambient;
in vec3 v_direct;
in vec4 v_shadowCoord;
in vec3 v_worldPos;
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform vec4 _EmissionColor;
out vec4 o_color;

void main() {
  vec4 albedo = texture(_MainTex, v_uv) * v_albedo;
  float lit = ShadowFactor(v_shadowCoord);
  vec3 c = albedo.rgb * (v_ambient + v_direct * lit) + _EmissionColor.rgb;
  o_color = vec4(mix(c, u_fogColor, FogFactor(v_worldPos)), albedo.a);
}
