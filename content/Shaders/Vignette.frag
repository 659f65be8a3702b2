// A gentle colour grade (saturation, contrast, brightness, tint) and a vignette that follows
// the screen's shape (strongest in the corners).
in vec2 v_uv;
uniform sampler2D _MainTex;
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
  float r = length((v_uv - 0.5) * 2.0) * 0.7071;  // 0 in the middle, 1 in the corners
  float v = smoothstep(1.0 - _Smoothness, 1.0, r) * _Intensity;
  c = mix(c, _VignetteColor.rgb, clamp(v, 0.0, 1.0));
  o_color = vec4(clamp(c, 0.0, 1.0), 1.0);
}
