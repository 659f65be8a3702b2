// The outline effects' mask pass: where an object of the outline layer covers the picture, in its
// present (skinned) pose.
#include "Skinning.glsl"
in vec3 a_position;
uniform mat4 u_viewProj;

void main() { gl_Position = u_viewProj * (ModelMatrix() * vec4(a_position, 1.0)); }
