// Lighting shared by the lit shaders: up to two directional lights, a soft ambient that is a
// little brighter on upward faces, the main light's shadow map and distance fog. Faces are flat,
// so the light terms are worked out per vertex; the shadow test and fog run per pixel (fog
// stays right across large faces).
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

// Vertex side.
vec3 AmbientTerm(vec3 n) {
  return u_ambient * (0.85 + 0.15 * n.y) + u_light2Color * max(dot(n, u_light2Dir), 0.0);
}
vec3 DirectTerm(vec3 n) { return u_lightColor * max(dot(n, u_lightDir), 0.0); }

// Fragment side.
vec4 ShadowCoord(vec3 worldPos, vec3 n) { return u_shadowMatrix * vec4(worldPos + n * u_shadowBias, 1.0); }
float FogFactor(vec3 worldPos) {
  if (u_fogRange.y <= u_fogRange.x) return 0.0;
  float d = length(worldPos - u_cameraPos);
  return clamp((d - u_fogRange.x) / (u_fogRange.y - u_fogRange.x), 0.0, 1.0);
}

// Shadow: 1 lit, down to 1 - strength in shadow. One tap: the map's linear filtering
// compares four texels, which gives soft edges at a phone's cost.
float ShadowFactor(vec4 coord) {
  if (u_shadowStrength <= 0.0) return 1.0;
  vec3 p = coord.xyz / coord.w;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  return mix(1.0, texture(u_shadowMap, vec3(p.xy, p.z - 0.0015)), u_shadowStrength);
}
