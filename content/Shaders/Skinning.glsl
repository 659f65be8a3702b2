// Where a vertex goes: the draw's model matrix, or, in programs built for skinned meshes
// (SKINNED defined), the matrix of the vertex's own bone (a_bone indexes u_bones). Vertex
// stages read ModelMatrix() once and hand it to NormalMatrix(): an indexed read per vertex is
// dear on some GPUs (a software rasteriser gathers it lane by lane), so it is done only once.
// Programs built to draw many copies of a mesh at once (INSTANCED defined, with the size of the
// block, INSTANCE_VEC4S) read each copy's record from the block `Instances`: its bone matrices
// (one, the model matrix, for a mesh without bones), four vec4s each, then its colour; records
// are u_instanceStride vec4s apart; InstanceColor() is the copy's colour.
#if defined(INSTANCED)
in float a_bone;
layout(std140) uniform Instances { vec4 u_instances[INSTANCE_VEC4S]; };
uniform int u_instanceStride;
mat4 ModelMatrix() {
  int b = gl_InstanceID * u_instanceStride + 4 * int(a_bone + 0.5);
  return mat4(u_instances[b], u_instances[b + 1], u_instances[b + 2], u_instances[b + 3]);
}
vec4 InstanceColor() { return u_instances[gl_InstanceID * u_instanceStride + u_instanceStride - 1]; }
#elif defined(SKINNED)
in float a_bone;
uniform mat4 u_bones[32];
mat4 ModelMatrix() { return u_bones[int(a_bone + 0.5)]; }
#else
uniform mat4 u_model;
uniform mat3 u_normalMatrix;
mat4 ModelMatrix() { return u_model; }
mat3 NormalMatrix(mat4 model) { return u_normalMatrix; }
#endif
#if defined(INSTANCED) || defined(SKINNED)
// The inverse transpose up to scale (normalise the result): the cofactors, with the
// determinant's sign so a mirroring bone keeps normals outward.
mat3 NormalMatrix(mat4 model) {
  vec3 a = model[0].xyz, b = model[1].xyz, c = model[2].xyz;
  return mat3(cross(b, c), cross(c, a), cross(a, b)) * sign(dot(a, cross(b, c)));
}
#endif
