// The blur's second pass, back to full size: four bilinear taps of the small texture half a texel
// off each diagonal (a tent over three by three of its texels, at less than half the taps).
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
out vec4 o_color;

void main() {
  vec2 d = _MainTex_TexelSize.xy * 0.5;
  o_color = 0.25 * (texture(_MainTex, v_uv + vec2(-d.x, -d.y)) + texture(_MainTex, v_uv + vec2(d.x, -d.y)) +
                    texture(_MainTex, v_uv + vec2(-d.x, d.y)) + texture(_MainTex, v_uv + vec2(d.x, d.y)));
}
