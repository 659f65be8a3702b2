#pragma once
// Meshes: vertex positions, normals, colours and uvs with triangle (or line) indices.
// Fields are public; after changing them call MarkChanged() so the GPU copy is refreshed.
// Dynamic meshes (UI, lines, particles) are rebuilt every frame and streamed.
//
// The primitive builders make low-poly, flat-shaded shapes centred on the origin: every face has
// its own vertices carrying the face normal, triangles wind clockwise seen from outside
// (the left-handed convention: front faces are clockwise on screen).

#include <array>
#include <string_view>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/bounds.h"
#include "engine/core/math.h"
#include "engine/render/gpu_handle.h"

namespace engine {

enum class MeshTopology { Triangles, Lines };

enum class PrimitiveType { Box, Sphere, Cylinder, Capsule, Cone, Quad, Fan };

// Enum names as content writes them (see engine/content/field_traits.h).
template <typename E>
struct EnumNames;
template <>
struct EnumNames<PrimitiveType> {
  static constexpr std::array<std::string_view, 7> kNames{"Box", "Sphere", "Cylinder", "Capsule", "Cone", "Quad", "Fan"};
};

class Mesh {
 public:
  static constexpr std::string_view kAssetName = "Mesh";

  Mesh() = default;
  Mesh(const Mesh& other);
  Mesh& operator=(const Mesh& other);
  Mesh(Mesh&&) = default;
  Mesh& operator=(Mesh&&) = default;

  std::vector<Vec3> positions;
  std::vector<Vec3> normals;    // empty, or one per position
  std::vector<Color> colors;    // empty (white), or one per position
  std::vector<Vec2> uvs;        // empty, or one per position
  // Empty, or one per position: which of a skinned draw's bone matrices moves the vertex.
  std::vector<float> boneIndices;
  std::vector<uint32_t> indices;
  MeshTopology topology = MeshTopology::Triangles;
  // Streamed each change (UI, lines, particles) rather than kept as a static buffer.
  bool dynamic = false;

  size_t vertexCount() const { return positions.size(); }
  size_t triangleCount() const { return topology == MeshTopology::Triangles ? indices.size() / 3 : 0; }
  bool empty() const { return indices.empty(); }
  void Clear();
  // Call after changing the arrays; bumps the version and recomputes the bounds.
  void MarkChanged();
  uint64_t version() const { return version_; }
  const Bounds& bounds() const { return bounds_; }
  void RecalculateBounds();
  // Smooth normals: each vertex gets the average of its triangles' normals.
  void RecalculateNormals();
  // Splits shared vertices so every triangle has its own three carrying its face normal.
  void MakeFlatShaded();
  // Adds another mesh moved by `transform` (normals follow), every colour multiplied by `tint`.
  void Append(const Mesh& other, const Mat4& transform, Color tint = Color::White());
  // False with a reason when the arrays do not line up or an index is out of range.
  bool Validate(std::string& error) const;
  // The indices with each vertex replaced by the first one at the same position and bone: what a
  // draw that reads nothing else (a depth-only pass) needs, with fewer vertices to transform.
  std::vector<uint32_t> PositionIndices() const;

  // Builders. Sizes are full sizes (a unit box spans -0.5..0.5).
  static Mesh Box(const Vec3& size = {1, 1, 1});
  static Mesh Sphere(float radius = 0.5f, int segments = 12, int rings = 8);
  static Mesh Cylinder(float radius = 0.5f, float height = 2.0f, int segments = 12);
  // A capsule along y: height is the whole length including the caps.
  static Mesh Capsule(float radius = 0.5f, float height = 2.0f, int segments = 12, int capRings = 3);
  // A cone along y, base at -height/2, tip at +height/2.
  static Mesh Cone(float radius = 0.5f, float height = 1.0f, int segments = 12);
  // A flat fan in the xz plane facing +y: its tip at the origin, opening along +z by angle
  // degrees in all, out to radius, in segments slices.
  static Mesh Fan(float radius = 1.0f, float angle = 60.0f, int segments = 12);
  // A quad in the xy plane facing -z (towards a default camera), uvs 0..1.
  static Mesh Quad(const Vec2& size = {1, 1});
  // The primitive at our unit proportions, centred on the origin: box 1, sphere d=1,
  // cylinder/capsule d=1 h=2, cone d=1 h=1, quad 1x1, fan r=0.5 opening by `angle` degrees.
  static Mesh Primitive(PrimitiveType type, int segments = 12, float angle = 360);

  // Back-end state.
  GpuHandle& gpu() const { return gpu_; }

 private:
  uint64_t version_ = 1;
  Bounds bounds_;
  mutable GpuHandle gpu_;
};

}  // namespace engine
