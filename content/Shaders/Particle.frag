// Particles: texture times vertex colour times tint; with _Softness above 0 the quad is cut to a
// soft round dot (no texture needed).
in vec4 v_color;
in vec2 v_uv;
uniform vec4 _TintColor;
uniform sampler2D _MainTex;
uniform float _Softness;
out vec4 o_color;

void main() {
  vec4 c = texture(_MainTex, v_uv) * v_color * _TintColor;
  if (_Softness > 0.0) {
    float d = length(v_uv - vec2(0.5)) * 2.0;
    c.a *= 1.0 - smoothstep(1.0 - _Softness, 1.0, d);
  }
  if (c.a <= 0.002) discard;
  o_color = c;
}
