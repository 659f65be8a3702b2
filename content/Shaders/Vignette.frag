// A gentle colour grade (saturation, contrast, brightness, tint) and a vignette.
in vec2 v_uv;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
uniform float _Intensity;
uniform float _Smoothness;
uniform vec4 _VignetteColor;
uniform float _Saturation;
uniform float _Contrast;
uniform float _Brightness;
uniform vec4 _Tint;
out vec4 o_color;

void main() {
  vec3 c = texture(_MainTex, v_uv).rgb;
  float grey = dot(c, vec3(0.299, 0.587, 0.114));
  c = mix(vec3(grey), c, _Saturation);
  c = (c - 0.5) * _Contrast + 0.5;
  c *= _Brightness * _Tint.rgb;
  // Round on any screen shape: distances in the shorter side's units.
  vec2 size = _MainTex_TexelSize.zw;
  vec2 d = (v_uv - 0.5) * size / min(size.x, size.y);
  float r = length(d) * 1.414;
  float v = smoothstep(1.0 - _Smoothness, 1.0 + _Smoothness * 0.25, r) * _Intensity;
  c = mix(c, _VignetteColor.rgb, clamp(v, 0.0, 1.0));
  o_color = vec4(clamp(c, 0.0, 1.0), 1.0);
}
