// The sky gradient: a quad at the far plane whose corners carry their world view direction.
in vec3 a_position;
in vec3 a_normal;
out vec3 v_dir;

void main() {
  v_dir = a_normal;
  gl_Position = vec4(a_position.xy, 1.0, 1.0);
}
