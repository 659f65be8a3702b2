// Where a vertex goes: the draw's model matrix, or, in programs built for skinned meshes
// (SKINNED defined), the matrix of the vertex's own bone (a_bone indexes u_bones). Vertex
// stages read ModelMatrix() once and hand it to NormalMatrix(): an indexed read per vertex is
// dear on some GPUs (a software rasteriser gathers it lane by lane), so it is done only once.
#ifdef SKINNED
in float a_bone;
uniform mat4 u_bones[32];
mat4 ModelMatrix() { return u_bones[int(a_bone + 0.5)]; }
// The inverse transpose up to scale (normalise the result): the cofactors, with the
// determinant's sign so a mirroring bone keeps normals outward.
mat3 NormalMatrix(mat4 model) {
  vec3 a = model[0].xyz, b = model[1].xyz, c = model[2].xyz;
  return mat3(cross(b, c), cross(c, a), cross(a, b)) * sign(dot(a, cross(b, c)));
}
#else
uniform mat4 u_model;
uniform mat3 u_normalMatrix;
mat4 ModelMatrix() { return u_model; }
mat3 NormalMatrix(mat4 model) { return u_normalMatrix; }
#endif
