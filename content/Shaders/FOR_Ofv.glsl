// The fan's colour where nothing stands in the way; discards the parts behind obstacles.
// _DepthTex holds, per bearing (column), the nearest obstacle's depth over the far plane, packed
// in red (high) and green (low); _FORParams.x is the far plane (the radius), .y the depth
// camera's projection m00, which maps a bearing x / z to the column.
in vec3 v_fan;
in vec4 v_color;
in vec2 v_uv;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform sampler2D _DepthTex;
uniform vec4 _FORParams;
out vec4 o_color;

vec4 FanColor() {
  float z = v_fan.z;
  if (z > 0.02) {
    float u = clamp(0.5 + 0.5 * _FORParams.y * v_fan.x / z, 0.0, 1.0);
    vec4 d = texture(_DepthTex, vec2(u, 0.5));
    float nearest = (d.r + d.g / 255.0) * _FORParams.x;
    if (z > nearest) discard;
  }
  return texture(_MainTex, v_uv) * v_color * _Color;
}
