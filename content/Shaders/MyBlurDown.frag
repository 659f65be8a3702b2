// The blur's first pass, into the small texture: four bilinear taps round each pixel (sixteen
// source pixels).
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
out vec4 o_color;

void main() {
  vec2 d = _MainTex_TexelSize.xy;
  o_color = 0.25 * (texture(_MainTex, v_uv + vec2(-d.x, -d.y)) + texture(_MainTex, v_uv + vec2(d.x, -d.y)) +
                    texture(_MainTex, v_uv + vec2(-d.x, d.y)) + texture(_MainTex, v_uv + vec2(d.x, d.y)));
}
