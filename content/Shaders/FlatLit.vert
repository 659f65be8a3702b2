// Flat-lit meshes: colour and light per vertex (faces carry their own normals); the world
// position and normal go to the fragment for the shadow test and fog.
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
out vec3 v_normal;
out vec3 v_worldPos;
out vec2 v_uv;

void main() {
  vec4 world = ModelMatrix() * vec4(a_position, 1.0);
  vec3 n = normalize(NormalMatrix() * a_normal);
  v_albedo = a_color * _Color;
  v_ambient = AmbientTerm(n);
  v_direct = DirectTerm(n);
  v_normal = n;
  v_worldPos = world.xyz;
  v_uv = a_uv * _MainTex_ST.xy + _MainTex_ST.zw;
  gl_Position = u_viewProj * world;
}
