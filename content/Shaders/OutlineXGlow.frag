// The glow outline: where the blurred mask spills past the sharp one, _OutlineColor over the scene.
in vec2 v_uv;
uniform sampler2D _MainTex;  // the scene
uniform sampler2D _OriTex;
uniform sampler2D _BlurTex;
uniform vec4 _OutlineColor;
out vec4 o_color;

void main() {
  vec4 scene = texture(_MainTex, v_uv);
  float glow = clamp(texture(_BlurTex, v_uv).a - texture(_OriTex, v_uv).a, 0.0, 1.0);
  o_color = vec4(mix(scene.rgb, _OutlineColor.rgb, clamp(glow * 2.0, 0.0, 1.0) * _OutlineColor.a), 1.0);
}
