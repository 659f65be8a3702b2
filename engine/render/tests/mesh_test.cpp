/*
 * Builds meshes from primitive shapes or by hand and checks their geometry on plain arrays, with
 * no engine or device. The checks share one winding rule: the cross product of a triangle's edges
 * points along its normal, outwards on closed shapes. Cases feeds the same table of shapes to the
 * normal and volume tests, so coarser segment counts there would need a looser volume limit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include <glm/geometric.hpp>

#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"

namespace engine {
namespace {

// Signed volume: positive when every triangle winds with its outward normal.
float SignedVolume(const Mesh& m) {
  // Each triangle makes a tetrahedron with the origin, of volume dot(a, cross(b, c)) / 6, and over
  // a closed mesh these add up to the volume inside. A unit box about the origin has 12 triangles
  // of 1/12 each, so 1.
  float v = 0;
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const Vec3 &a = m.positions[m.indices[i]], &b = m.positions[m.indices[i + 1]], &c = m.positions[m.indices[i + 2]];
    v += glm::dot(a, glm::cross(b, c)) / 6.0f;
  }
  return v;
}

struct PrimitiveCase {
  const char* name;
  Mesh mesh;
  Vec3 extents;
  float volume;  // of the smooth shape; the low-poly one is a little smaller
  // False for the quad, which encloses nothing, so the outward and volume checks skip it.
  bool closed;
};

// Volumes follow from the arguments by formula. The capsule's height of 2 includes its caps, so
// with radius 0.5 its straight part is 1 long: pi * 0.25 * 1, plus a whole sphere of 4/3 * pi *
// 0.125.
std::vector<PrimitiveCase> Cases() {
  const float pi = math::kPi;
  return {
      {"box", Mesh::Box({1, 2, 3}), {0.5f, 1, 1.5f}, 6, true},
      {"sphere", Mesh::Sphere(0.5f, 16, 10), {0.5f, 0.5f, 0.5f}, 4.0f / 3.0f * pi * 0.125f, true},
      {"cylinder", Mesh::Cylinder(0.5f, 2, 16), {0.5f, 1, 0.5f}, pi * 0.25f * 2, true},
      {"capsule", Mesh::Capsule(0.5f, 2, 16, 4), {0.5f, 1, 0.5f}, pi * 0.25f * 1 + 4.0f / 3.0f * pi * 0.125f, true},
      {"cone", Mesh::Cone(0.5f, 1, 16), {0.5f, 0.5f, 0.5f}, pi * 0.25f / 3.0f, true},
      {"quad", Mesh::Quad({2, 1}), {1, 0.5f, 0}, 0, false},
  };
}

TEST(PrimitiveMesh, NormalsMatchWindingAndPointOutwards) {
  for (auto& c : Cases()) {
    SCOPED_TRACE(c.name);
    std::string why;
    ASSERT_TRUE(c.mesh.Validate(why)) << why;
    ASSERT_GT(c.mesh.triangleCount(), 0u);
    ASSERT_EQ(c.mesh.normals.size(), c.mesh.positions.size());
    for (size_t i = 0; i + 2 < c.mesh.indices.size(); i += 3) {
      uint32_t ia = c.mesh.indices[i], ib = c.mesh.indices[i + 1], ic = c.mesh.indices[i + 2];
      const Vec3 &a = c.mesh.positions[ia], &b = c.mesh.positions[ib], &cc = c.mesh.positions[ic];
      // A triangle without area normalizes to NaN, which fails the comparison below, so degenerate
      // triangles are caught too.
      Vec3 face = glm::normalize(glm::cross(b - a, cc - a));
      // Flat shading: all three corners carry the face normal.
      for (uint32_t v : {ia, ib, ic}) EXPECT_GT(glm::dot(face, c.mesh.normals[v]), 0.999f) << "triangle " << i / 3;
      // The closed shapes are convex and centred on the origin, so the way to a triangle's centre
      // points outwards.
      if (c.closed) {
        Vec3 centre = (a + b + cc) / 3.0f;
        EXPECT_GT(glm::dot(face, centre), 0) << "triangle " << i / 3 << " faces inwards";
      }
    }
  }
}

TEST(PrimitiveMesh, BoundsAndVolumeFitTheShape) {
  for (auto& c : Cases()) {
    SCOPED_TRACE(c.name);
    const Bounds& b = c.mesh.bounds();
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(b.center[k], 0, 1e-4f);
      EXPECT_NEAR(b.extents[k], c.extents[k], 1e-4f);
    }
    // Flat faces cut inside the curve: a 16-sided cylinder holds about 97% of the round one. The
    // upper limit leaves room for rounding, since the box should reach its full 6; an inside-out
    // mesh comes out negative and fails the lower limit.
    if (c.closed) {
      float v = SignedVolume(c.mesh);
      EXPECT_LE(v, c.volume * 1.001f);
      EXPECT_GT(v, c.volume * 0.85f);
    }
  }
}

TEST(PrimitiveMesh, QuadFacesADefaultCamera) {
  Mesh q = Mesh::Quad();
  for (const Vec3& n : q.normals) EXPECT_EQ(n, Vec3(0, 0, -1));
  EXPECT_EQ(q.uvs.size(), 4u);
}

TEST(MeshAppend, MirroringKeepsFacesOutward) {
  Mesh box = Mesh::Box();
  // An odd number of negative factors turns the winding inside out unless Append reverses it; the
  // two in (-2, -1, 1) cancel. The expected volumes are the absolute products: 1, 1, 2 and 0.5.
  for (Vec3 scale : {Vec3(1, 1, 1), Vec3(-1, 1, 1), Vec3(-2, -1, 1), Vec3(1, 1, -0.5f)}) {
    Mesh m;
    m.Append(box, math::TRS({3, 0, 0}, math::Euler({0, 30, 0}), scale), Color(1, 0, 0, 1));
    // Volume about the box's own centre.
    Mesh centred;
    centred.Append(m, math::TRS({-3, 0, 0}, math::Identity(), {1, 1, 1}));
    EXPECT_NEAR(SignedVolume(centred), std::abs(scale.x * scale.y * scale.z), 1e-3f) << scale.x << "," << scale.y;
    for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
      Vec3 face = glm::normalize(glm::cross(m.positions[m.indices[i + 1]] - m.positions[m.indices[i]],
                                            m.positions[m.indices[i + 2]] - m.positions[m.indices[i]]));
      EXPECT_GT(glm::dot(face, m.normals[m.indices[i]]), 0.999f);
    }
    for (const Color& c : m.colors) EXPECT_EQ(c, Color(1, 0, 0, 1));
  }
}

// The quad has 4 vertices without colours, the triangle 3 without normals or uvs. Append pads both
// sides to 7, with white for the old vertices and the given colour for the new.
TEST(MeshAppend, FillsMissingArraysSoTheyLineUp) {
  Mesh plain;
  plain.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  plain.indices = {0, 2, 1};
  Mesh m = Mesh::Quad();  // normals and uvs, no colours
  m.Append(plain, Mat4(1.0f), Color(0, 1, 0, 1));
  std::string why;
  EXPECT_TRUE(m.Validate(why)) << why;
  ASSERT_EQ(m.colors.size(), 7u);
  EXPECT_EQ(m.colors[0], Color::White());
  EXPECT_EQ(m.colors[6], Color(0, 1, 0, 1));
  // Appended indices move up by the 4 vertices already there: 0, 2, 1 becomes 4, 6, 5.
  EXPECT_EQ(m.indices.back(), 5u);
}

// One fault at a time: index 3 where vertices run from 0 to 2, two indices where a triangle needs
// three, then one colour for three vertices. The indices are valid again by then, so they cannot
// cause the last failure.
TEST(MeshValidate, ReportsMisalignedArraysAndBadIndices) {
  Mesh m;
  m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  m.indices = {0, 1, 3};
  std::string why;
  EXPECT_FALSE(m.Validate(why));
  EXPECT_NE(why.find("out of range"), std::string::npos);
  m.indices = {0, 1};
  EXPECT_FALSE(m.Validate(why));
  m.indices = {0, 1, 2};
  m.colors = {Color::White()};
  EXPECT_FALSE(m.Validate(why));
  EXPECT_NE(why.find("colours"), std::string::npos);
}

TEST(MeshFlatShading, SplitsSharedVerticesIntoFaces) {
  Mesh m;
  m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  // Both triangles use vertices 0 and 1, and a vertex holds one normal, so flat shading splits
  // them into 2 * 3 = 6 vertices, the first three for the first face.
  m.indices = {0, 2, 1, 0, 1, 3};
  m.MakeFlatShaded();
  EXPECT_EQ(m.positions.size(), 6u);
  EXPECT_EQ(m.normals[0], m.normals[2]);
  EXPECT_NE(m.normals[0], m.normals[3]);
}

// A quarter turn about y swaps the half sizes in x and z, 1 and 0.25, and the move puts the centre
// at x = 10.
TEST(Bounds, TransformedCoversRotatedBox) {
  Bounds b{{0, 0, 0}, {1, 0.5f, 0.25f}};
  Bounds t = b.Transformed(math::TRS({10, 0, 0}, math::Euler({0, 90, 0}), {1, 1, 1}));
  EXPECT_NEAR(t.center.x, 10, 1e-5f);
  EXPECT_NEAR(t.extents.x, 0.25f, 1e-5f);
  EXPECT_NEAR(t.extents.z, 1, 1e-5f);
}

TEST(PrimitiveParts, BakeColoursAndPlacesEachPart) {
  PrimitivePart head;
  head.shape = PrimitiveType::Sphere;
  head.position = {0, 2, 0};
  head.size = {0.5f, 0.5f, 0.5f};
  head.color = Color(1, 0.8f, 0.6f, 1);
  PrimitivePart body;
  body.shape = PrimitiveType::Box;
  body.size = {1, 2, 0.5f};
  body.color = Color(0.2f, 0.4f, 1, 1);
  // Parts are baked in list order: the body's vertices come first, the head's last. The top is the
  // head's centre plus its radius, 2 + 0.25; the bottom is half the body's height, -1.
  Mesh m = BakePrimitiveParts({body, head}, 8);
  const Mesh box = Mesh::Box();
  ASSERT_GT(m.vertexCount(), box.vertexCount());
  for (size_t i = 0; i < box.vertexCount(); ++i) EXPECT_EQ(m.colors[i], body.color);
  EXPECT_EQ(m.colors.back(), head.color);
  EXPECT_NEAR(m.bounds().max().y, 2.25f, 1e-4f);
  EXPECT_NEAR(m.bounds().min().y, -1, 1e-4f);
}

TEST(PrimitiveParts, FanPartsKeepTheirOwnOpeningAndTurn) {
  // Two slices of a disc turned apart: each spans its own angle about its own direction, and
  // slices of different openings are not shared.
  PrimitivePart narrow;
  narrow.shape = PrimitiveType::Fan;
  narrow.angle = 18;
  narrow.size = {2, 1, 2};  // radius 1
  narrow.segments = 3;
  PrimitivePart wide = narrow;
  wide.angle = 90;
  wide.rotation = math::Euler({0, 90, 0});  // opening along +x
  Mesh m = BakePrimitiveParts({narrow, wide}, 8);
  ASSERT_EQ(m.triangleCount(), 6u);
  // Angles run from +z towards +x, so the unturned fan spans -9 to 9 and the one turned by 90
  // spans 90 - 45 = 45 to 90 + 45 = 135. The tip at the centre has no angle and is skipped.
  auto spread = [&](size_t first, size_t count) {
    float lo = 360, hi = -360;
    for (size_t v = first; v < first + count; ++v) {
      const Vec3& p = m.positions[v];
      if (glm::length(p) < 1e-4f) continue;
      EXPECT_NEAR(glm::length(p), 1, 1e-4f);
      const float a = glm::degrees(std::atan2(p.x, p.z));
      lo = std::min(lo, a);
      hi = std::max(hi, a);
    }
    return std::make_pair(lo, hi);
  };
  // Both fans have 3 segments, so one vertex count marks where the first ends and the second
  // begins.
  const size_t perFan = Mesh::Fan(0.5f, 18, 3).positions.size();
  auto [lo0, hi0] = spread(0, perFan);
  EXPECT_NEAR(lo0, -9, 1e-3f);
  EXPECT_NEAR(hi0, 9, 1e-3f);
  auto [lo1, hi1] = spread(perFan, perFan);
  EXPECT_NEAR(lo1, 45, 1e-3f);
  EXPECT_NEAR(hi1, 135, 1e-3f);
}

TEST(PrimitiveMesh, FanLiesFlatFacingUpAndSpansItsAngle) {
  const Mesh fan = Mesh::Fan(3, 90, 6);
  std::string why;
  ASSERT_TRUE(fan.Validate(why)) << why;
  EXPECT_EQ(fan.triangleCount(), 6u);
  float minAngle = 180, maxAngle = -180;
  // Starts at 1 because vertex 0 is the tip and not on the rim.
  for (size_t v = 1; v < fan.positions.size(); ++v) {
    const Vec3& p = fan.positions[v];
    EXPECT_FLOAT_EQ(p.y, 0);
    EXPECT_NEAR(glm::length(p), 3, 1e-5f) << "every rim vertex on the radius";
    const float a = glm::degrees(std::atan2(p.x, p.z));
    minAngle = std::min(minAngle, a);
    maxAngle = std::max(maxAngle, a);
  }
  EXPECT_NEAR(minAngle, -45, 1e-3f);
  EXPECT_NEAR(maxAngle, 45, 1e-3f);
  for (size_t i = 0; i + 2 < fan.indices.size(); i += 3) {
    const Vec3 &a = fan.positions[fan.indices[i]], &b = fan.positions[fan.indices[i + 1]],
               &c = fan.positions[fan.indices[i + 2]];
    EXPECT_GT(glm::cross(b - a, c - a).y, 0) << "triangle " << i / 3 << " faces down";
  }
  // Half the opening lies on each side of +z, so without the clamp the last rim vertex would sit
  // at 250 degrees instead of 180.
  EXPECT_EQ(Mesh::Fan(1, 500, 4).positions.back(), Mesh::Fan(1, 360, 4).positions.back()) << "clamped to a full turn";
}

TEST(PositionIndices, SharesVerticesThatDifferOnlyInWhatPositionOnlyDrawsIgnore) {
  // Four vertices at one point: two plain twins, one with another normal, colour and uv (the same
  // for a depth pass), one on another bone (not the same: it moves elsewhere).
  Mesh m;
  m.positions = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  m.normals = {{0, 0, 1}, {0, 0, 1}, {1, 0, 0}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  m.colors = {Color::White(), Color::White(), Color(1, 0, 0, 1), Color::White(), Color::White(), Color::White()};
  m.uvs = {{0, 0}, {0, 0}, {1, 1}, {0, 0}, {0, 0}, {0, 0}};
  m.boneIndices = {0, 0, 0, 1, 0, 0};
  m.indices = {0, 4, 5, 1, 4, 5, 2, 4, 5, 3, 4, 5};
  // Vertices 1 and 2 give way to 0, the first with their position and bone; 3 stays, as its bone
  // differs.
  const std::vector<uint32_t> shared = m.PositionIndices();
  EXPECT_EQ(shared, (std::vector<uint32_t>{0, 4, 5, 0, 4, 5, 0, 4, 5, 3, 4, 5}));

  // A flat-shaded box: its faces' own vertices come down to the 8 corners, and every triangle keeps
  // its corners.
  const Mesh box = Mesh::Box();
  const std::vector<uint32_t> boxShared = box.PositionIndices();
  ASSERT_EQ(boxShared.size(), box.indices.size());
  std::set<uint32_t> used(boxShared.begin(), boxShared.end());
  EXPECT_EQ(used.size(), 8u);
  // The new indices still point into the mesh's own positions, so each must land on the same point
  // as the index it replaces.
  for (size_t i = 0; i < boxShared.size(); ++i)
    EXPECT_EQ(box.positions[boxShared[i]], box.positions[box.indices[i]]) << "index " << i;
}

}  // namespace
}  // namespace engine
