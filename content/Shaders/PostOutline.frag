// The mask's outer edge, _Width pixels wide, in _Color at _Alpha over the scene: a pixel outside
// the mask with mask within _Width pixels along one of eight directions is edge.
in vec2 v_uv;
uniform sampler2D _MainTex;  // the mask
uniform sampler2D _SceneTex;
uniform vec4 _MainTex_TexelSize;
uniform vec4 _Color;
uniform float _Width;
uniform float _Alpha;
out vec4 o_color;

const vec2 kDirs[8] = vec2[8](vec2(1.0, 0.0), vec2(-1.0, 0.0), vec2(0.0, 1.0), vec2(0.0, -1.0),
                              vec2(0.7071, 0.7071), vec2(-0.7071, 0.7071), vec2(0.7071, -0.7071), vec2(-0.7071, -0.7071));

void main() {
  vec4 scene = texture(_SceneTex, v_uv);
  float edge = 0.0;
  if (texture(_MainTex, v_uv).r < 0.5) {
    int width = int(_Width + 0.5);
    for (int d = 0; d < 8 && edge < 0.5; ++d)
      for (int i = 1; i <= width && i <= 16; ++i)
        if (texture(_MainTex, v_uv + floor(kDirs[d] * float(i) + 0.5) * _MainTex_TexelSize.xy).r > 0.5) {
          edge = 1.0;
          break;
        }
  }
  o_color = vec4(mix(scene.rgb, _Color.rgb, edge * _Alpha * _Color.a), 1.0);
}
