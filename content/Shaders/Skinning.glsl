// Where a vertex goes: the draw's model matrix, or, in programs built for skinned meshes
// (SKINNED defined), the matrix of the vertex's own bone (a_bone indexes u_bones). Vertex
// stages call ModelMatrix() and NormalMatrix() instead of reading u_model and u_normalMatrix.
#ifdef SKINNED
in float a_bone;
uniform mat4 u_bones[32];
mat4 ModelMatrix() { return u_bones[int(a_bone + 0.5)]; }
mat3 NormalMatrix() { return transpose(inverse(mat3(ModelMatrix()))); }
#else
uniform mat4 u_model;
uniform mat3 u_normalMatrix;
mat4 ModelMatrix() { return u_model; }
mat3 NormalMatrix() { return u_normalMatrix; }
#endif
