// The vision fan: its points in the space of the depth camera on the same object (the object's
// axes without their scale), for the occlusion test.
in vec3 a_position;
in vec4 a_color;
in vec2 a_uv;
uniform mat4 u_model;
uniform mat4 u_viewProj;
uniform vec4 _MainTex_ST;
out vec3 v_fan;
out vec4 v_color;
out vec2 v_uv;

void main() {
  vec4 world = u_model * vec4(a_position, 1.0);
  vec3 d = world.xyz - u_model[3].xyz;
  vec3 up = normalize(u_model[1].xyz);
  vec3 forward = normalize(u_model[2].xyz);
  // The side axis from the other two: it may be scaled to nothing while the cone opens.
  vec3 side = normalize(cross(up, forward));
  v_fan = vec3(dot(d, side), dot(d, up), dot(d, forward));
  v_color = a_color;
  v_uv = a_uv * _MainTex_ST.xy + _MainTex_ST.zw;
  gl_Position = u_viewProj * world;
}
