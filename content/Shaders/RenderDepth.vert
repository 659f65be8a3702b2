// Depth pass of a vision fan's camera: view depth of opaque things.
in vec3 a_position;
uniform mat4 u_model;
uniform mat4 u_view;
uniform mat4 u_proj;
out float v_depth;

void main() {
  vec4 view = u_view * u_model * vec4(a_position, 1.0);
  v_depth = view.z;
  gl_Position = u_proj * view;
}
