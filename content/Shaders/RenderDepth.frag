// View depth over the far plane, packed in red (high) and green (low) for 16 bits on RGBA8.
in float v_depth;
uniform mat4 u_proj;
out vec4 o_color;

void main() {
  float far = -u_proj[3][2] / (u_proj[2][2] - 1.0);
  float v = clamp(v_depth / far, 0.0, 1.0);
  o_color = vec4(floor(v * 255.0) / 255.0, fract(v * 255.0), 0.0, 1.0);
}
