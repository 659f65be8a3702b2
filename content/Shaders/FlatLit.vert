// Flat-lit meshes: colour and light per vertex (faces carry their own normals), with the
// shadow-map coordinate and the way to the camera, for fog, interpolated to the fragment.
#include "Lighting.glsl"
#include "Skinning.glsl"
in vec3 a_position;
in vec3 a_normal;
in vec4 a_color;
in vec2 a_uv;
uniform mat4 u_viewProj;
#ifdef INSTANCED
#define _Color InstanceColor()  // each copy's own
#else
uniform vec4 _Color;
#endif
uniform vec4 _MainTex_ST;
out vec4 v_ambient;  // colour times ambient light, and the colour's alpha
out vec3 v_direct;   // colour times the main light, before its shadow
out vec3 v_shadowCoord;
out vec3 v_toCamera;
out vec2 v_uv;

void main() {
  mat4 model = ModelMatrix();
  vec4 world = model * vec4(a_position, 1.0);
  vec3 n = normalize(NormalMatrix(model) * a_normal);
  vec4 albedo = a_color * _Color;
  v_ambient = vec4(albedo.rgb * AmbientTerm(n), albedo.a);
  v_direct = albedo.rgb * DirectTerm(n);
  v_shadowCoord = ShadowCoord(world.xyz, n);
  v_toCamera = u_cameraPos - world.xyz;
  v_uv = a_uv * _MainTex_ST.xy + _MainTex_ST.zw;
  gl_Position = u_viewProj * world;
}
