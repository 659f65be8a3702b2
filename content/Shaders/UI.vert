// Interface quads: positions already in the canvas's space, drawn with u_model then u_viewProj.
in vec3 a_position;
in vec4 a_color;
in vec2 a_uv;
uniform mat4 u_model;
uniform mat4 u_viewProj;
out vec4 v_color;
out vec2 v_uv;

void main() {
  v_color = a_color;
  v_uv = a_uv;
  gl_Position = u_viewProj * (u_model * vec4(a_position, 1.0));
}
