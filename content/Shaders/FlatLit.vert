// Flat-lit meshes: colour, light and the shadow-map coordinate per vertex (faces carry their own
// normals); the world position goes to the fragment for fog.
#include "Lighting.glsl"
#include "Skinning.glsl"
in vec3 a_position;
in vec3 a_normal;
in vec4 a_color;
in vec2 a_uv;
uniform mat4 u_viewProj;
uniform vec4 _Color;
uniform vec4 _MainTex_ST;
out vec4 v_albedo;
out vec3 v_ambient;
out vec3 v_direct;
out vec4 v_shadowCoord;
out vec3 v_worldPos;
out vec2 v_uv;

void main() {
  mat4 model = ModelMatrix();
  vec4 world = model * vec4(a_position, 1.0);
  vec3 n = normalize(NormalMatrix(model) * a_normal);
  v_albedo = a_color * _Color;
  v_ambient = AmbientTerm(n);
  v_direct = DirectTerm(n);
  v_shadowCoord = ShadowCoord(world.xyz, n);
  v_worldPos = world.xyz;
  v_uv = a_uv * _MainTex_ST.xy + _MainTex_ST.zw;
  gl_Position = u_viewProj * world;
}
