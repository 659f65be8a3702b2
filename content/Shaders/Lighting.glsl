// Lighting shared by the lit shaders: up to two directional lights, a soft ambient that is a
// little brighter on upward faces, the main light's shadow map and distance fog.
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec3 u_light2Dir;
uniform vec3 u_light2Color;
uniform vec3 u_ambient;
uniform vec3 u_cameraPos;
uniform vec3 u_fogColor;
uniform vec2 u_fogRange;
uniform highp sampler2DShadow u_shadowMap;
uniform mat4 u_shadowMatrix;
uniform float u_shadowStrength;
uniform float u_shadowBias;

float ShadowFactor(vec3 worldPos, vec3 n) {
  if (u_shadowStrength <= 0.0) return 1.0;
  vec4 sp = u_shadowMatrix * vec4(worldPos + n * u_shadowBias, 1.0);
  vec3 p = sp.xyz / sp.w;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  vec2 texel = 1.0 / vec2(textureSize(u_shadowMap, 0));
  float ref = p.z - 0.0015;
  float s = texture(u_shadowMap, vec3(p.xy + vec2(-0.75, -0.75) * texel, ref));
  s += texture(u_shadowMap, vec3(p.xy + vec2(0.75, -0.75) * texel, ref));
  s += texture(u_shadowMap, vec3(p.xy + vec2(-0.75, 0.75) * texel, ref));
  s += texture(u_shadowMap, vec3(p.xy + vec2(0.75, 0.75) * texel, ref));
  return mix(1.0, s * 0.25, u_shadowStrength);
}

vec3 Lighting(vec3 n, vec3 worldPos) {
  float ndl = max(dot(n, u_lightDir), 0.0);
  vec3 c = u_ambient * (0.85 + 0.15 * n.y);
  c += u_lightColor * ndl * ShadowFactor(worldPos, n);
  c += u_light2Color * max(dot(n, u_light2Dir), 0.0);
  return c;
}

vec3 ApplyFog(vec3 c, vec3 worldPos) {
  if (u_fogRange.y <= u_fogRange.x) return c;
  float d = length(worldPos - u_cameraPos);
  float f = clamp((d - u_fogRange.x) / (u_fogRange.y - u_fogRange.x), 0.0, 1.0);
  return mix(c, u_fogColor, f);
}
