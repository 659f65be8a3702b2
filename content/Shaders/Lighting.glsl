// Lighting shared by the lit shaders: up to two directional lights, a soft ambient that is a
// little brighter on upward faces, the main light's shadow map and distance fog. Faces are flat,
// so the light terms (already times the vertex colour) and the shadow-map coordinate are worked
// out per vertex; the shadow test and fog run per pixel (fog stays right across large faces).
uniform vec3 u_lightDir;
uniform vec3 u_lightColor;
uniform vec3 u_light2Dir;
uniform vec3 u_light2Color;
uniform vec3 u_ambient;
uniform vec3 u_cameraPos;
uniform vec3 u_fogColor;
uniform vec2 u_fogRamp;  // fog = clamp(distance * x + y, 0, 1): (0, 0) is no fog
uniform highp sampler2DShadow u_shadowMap;
uniform mat4 u_shadowMatrix;
uniform float u_shadowStrength;
uniform float u_shadowBias;

// Vertex side.
vec3 AmbientTerm(vec3 n) {
  return u_ambient * (0.85 + 0.15 * n.y) + u_light2Color * max(dot(n, u_light2Dir), 0.0);
}
vec3 DirectTerm(vec3 n) { return u_lightColor * max(dot(n, u_lightDir), 0.0); }

// The main light's shadow-map coordinate, worked out per vertex: the light is directional, its
// projection orthographic (w is 1), so the coordinate is affine in the position and interpolates
// exactly.
vec3 ShadowCoord(vec3 worldPos, vec3 n) { return (u_shadowMatrix * vec4(worldPos + n * u_shadowBias, 1.0)).xyz; }

// Fragment side. No branches: a software rasteriser runs both sides of every branch per block of
// pixels, and phone GPUs prefer straight code too.
// toCamera: the camera's position minus the fragment's, interpolated from the vertices.
float FogFactor(vec3 toCamera) { return clamp(length(toCamera) * u_fogRamp.x + u_fogRamp.y, 0.0, 1.0); }

// Shadow: 1 lit, down to 1 - strength in shadow; outside the map counts as lit. One tap: the
// map's linear filtering compares four texels, which gives soft edges at a phone's cost.
float ShadowFactor(vec3 p) {
  vec2 inside = step(vec2(0.0), p.xy) * step(p.xy, vec2(1.0));
  float shade = inside.x * inside.y * step(p.z, 1.0) * u_shadowStrength;
  return 1.0 - shade * (1.0 - texture(u_shadowMap, vec3(p.xy, p.z - 0.0015)));
}
