// The blur's second pass, back to full size: a tent of nine bilinear taps of the small texture.
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
out vec4 o_color;

void main() {
  vec2 d = _MainTex_TexelSize.xy * 1.5;
  vec4 c = 4.0 * texture(_MainTex, v_uv);
  c += 2.0 * (texture(_MainTex, v_uv + vec2(d.x, 0.0)) + texture(_MainTex, v_uv - vec2(d.x, 0.0)) +
              texture(_MainTex, v_uv + vec2(0.0, d.y)) + texture(_MainTex, v_uv - vec2(0.0, d.y)));
  c += texture(_MainTex, v_uv + d) + texture(_MainTex, v_uv - d) + texture(_MainTex, v_uv + vec2(d.x, -d.y)) +
       texture(_MainTex, v_uv + vec2(-d.x, d.y));
  o_color = c / 16.0;
}
