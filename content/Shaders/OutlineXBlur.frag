// One direction of the glow outline's blur: seven taps _offsets.xy (uv) apart.
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform vec4 _offsets;
out vec4 o_color;

void main() {
  vec2 o = _offsets.xy;
  o_color = 0.28 * texture(_MainTex, v_uv) + 0.2 * (texture(_MainTex, v_uv + o) + texture(_MainTex, v_uv - o)) +
            0.1 * (texture(_MainTex, v_uv + 2.0 * o) + texture(_MainTex, v_uv - 2.0 * o)) +
            0.06 * (texture(_MainTex, v_uv + 3.0 * o) + texture(_MainTex, v_uv - 3.0 * o));
}
