// FlatLit with a texture.
#include "Lighting.glsl"
in vec4 v_ambient;
in vec3 v_direct;
in vec3 v_shadowCoord;
in vec3 v_toCamera;
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform vec4 _EmissionColor;
out vec4 o_color;

void main() {
  vec4 t = texture(_MainTex, v_uv);
  vec3 c = t.rgb * (v_ambient.rgb + v_direct * ShadowFactor(v_shadowCoord)) + _EmissionColor.rgb;
  o_color = vec4(mix(c, u_fogColor, FogFactor(v_toCamera)), t.a * v_ambient.a);
}
