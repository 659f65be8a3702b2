in vec3 v_dir;
uniform vec4 _TopColor;
uniform vec4 _HorizonColor;
uniform vec4 _BottomColor;
out vec4 o_color;

void main() {
  float h = normalize(v_dir).y;
  vec3 c = h >= 0.0 ? mix(_HorizonColor.rgb, _TopColor.rgb, sqrt(h))
                    : mix(_HorizonColor.rgb, _BottomColor.rgb, sqrt(-h));
  o_color = vec4(c, 1.0);
}
