/*
 * Keeps a mesh's arrays, version and bounds in step, and builds the primitive shapes. Code edits
 * the public arrays directly and then calls MarkChanged, which raises version_ and recomputes
 * bounds_ from the positions. Round solids start as a profile of (radius, y) points that Lathe
 * spins around y; it hands its faces to Builder, which settles the winding from an outward hint.
 * Append merges a transformed mesh into another and pads missing per-vertex data, keeping the rule
 * that Validate checks: an optional array is empty or as long as positions.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

#include <glm/geometric.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

namespace engine {

// The GPU handle is not copied: the new mesh starts with a handle of its own, and its version
// restarts at 1 whatever the source had reached.
Mesh::Mesh(const Mesh& o)
    : positions(o.positions), normals(o.normals), colors(o.colors), uvs(o.uvs), boneIndices(o.boneIndices),
      indices(o.indices),
      topology(o.topology), dynamic(o.dynamic), version_(1), bounds_(o.bounds_) {
  gpu_.kind = GpuKind::Mesh;
}

// Keeps this mesh's own GPU handle and raises its own version. Copying the version could hide the
// change: with both meshes at 3 the number would stay 3, while the increment gives 4.
Mesh& Mesh::operator=(const Mesh& o) {
  if (this == &o) return *this;
  positions = o.positions;
  normals = o.normals;
  colors = o.colors;
  uvs = o.uvs;
  boneIndices = o.boneIndices;
  indices = o.indices;
  topology = o.topology;
  dynamic = o.dynamic;
  bounds_ = o.bounds_;
  ++version_;
  return *this;
}

void Mesh::Clear() {
  positions.clear();
  normals.clear();
  colors.clear();
  uvs.clear();
  boneIndices.clear();
  indices.clear();
  MarkChanged();
}

void Mesh::MarkChanged() {
  ++version_;
  // The defaulted constructor leaves the handle as GpuHandle makes it, so a mesh filled from
  // nothing gets its kind here.
  gpu_.kind = GpuKind::Mesh;
  RecalculateBounds();
}

void Mesh::RecalculateBounds() {
  if (positions.empty()) {
    bounds_ = {};
    return;
  }
  Vec3 lo = positions[0], hi = positions[0];
  for (const Vec3& p : positions) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  bounds_ = Bounds::FromMinMax(lo, hi);
}

void Mesh::RecalculateNormals() {
  normals.assign(positions.size(), Vec3(0));
  if (topology != MeshTopology::Triangles) return;
  // Testing i + 2 leaves out an incomplete last triangle: with 7 indices, i takes 0 and 3 and
  // stops at 6.
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
    if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
    // Left unnormalized on purpose of the sum: the length is twice the triangle's area, so large
    // triangles weigh more. Right-angled legs of 1 and 1 add a length of 1, legs of 2 and 2 add 4.
    Vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
    normals[a] += n;
    normals[b] += n;
    normals[c] += n;
  }
  for (Vec3& n : normals) {
    float len = glm::length(n);
    // A vertex that no triangle uses, or whose face normals cancel out, has a sum near zero and
    // gets straight up instead of a division by zero.
    n = len > 1e-12f ? n / len : Vec3(0, 1, 0);
  }
  // Positions have not moved, so the bounds still hold and only the version needs raising.
  ++version_;
}

void Mesh::MakeFlatShaded() {
  if (topology != MeshTopology::Triangles) return;
  Mesh flat;
  flat.dynamic = dynamic;
  // Colours are carried over only when there is one per position; otherwise colors[v] below could
  // read past the end.
  const bool hasColor = colors.size() == positions.size();
  const bool hasUv = uvs.size() == positions.size();
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    uint32_t t[3] = {indices[i], indices[i + 1], indices[i + 2]};
    if (t[0] >= positions.size() || t[1] >= positions.size() || t[2] >= positions.size()) continue;
    Vec3 n = glm::cross(positions[t[1]] - positions[t[0]], positions[t[2]] - positions[t[0]]);
    float len = glm::length(n);
    n = len > 1e-12f ? n / len : Vec3(0, 1, 0);
    for (uint32_t v : t) {
      // Taken before the position is pushed, so the index is that of the new vertex. Indices
      // simply count 0, 1, 2 and so on, and a quad of 4 shared vertices and 6 indices ends with 6
      // vertices.
      flat.indices.push_back(uint32_t(flat.positions.size()));
      flat.positions.push_back(positions[v]);
      flat.normals.push_back(n);
      if (hasColor) flat.colors.push_back(colors[v]);
      if (hasUv) flat.uvs.push_back(uvs[v]);
    }
  }
  positions = std::move(flat.positions);
  normals = std::move(flat.normals);
  colors = std::move(flat.colors);
  uvs = std::move(flat.uvs);
  indices = std::move(flat.indices);
  MarkChanged();
}

void Mesh::Append(const Mesh& other, const Mat4& transform, Color tint) {
  // Offset for the incoming indices, read before positions grows: with 24 vertices already here,
  // the other mesh's index 3 becomes 27.
  const uint32_t base = uint32_t(positions.size());
  const size_t before = positions.size();
  // Every array of the result lines up with positions, so fill the ones that were empty.
  const bool wantColors = !colors.empty() || !other.colors.empty() || tint != Color::White();
  const bool wantNormals = !normals.empty() || !other.normals.empty();
  const bool wantUvs = !uvs.empty() || !other.uvs.empty();
  // A tint other than white switches colours on even if neither mesh has them. Existing vertices
  // are padded with white, so the colours pushed below line up with the new positions.
  if (wantColors) colors.resize(before, Color::White());
  if (wantNormals) normals.resize(before, Vec3(0, 1, 0));
  if (wantUvs) uvs.resize(before, Vec2(0));
  const bool wantBones = !boneIndices.empty() || !other.boneIndices.empty();
  if (wantBones) boneIndices.resize(before, 0.0f);
  // The inverse transpose keeps normals perpendicular under uneven scale. With scale (2, 1, 1),
  // normal (1, 1, 0) becomes (0.5, 1, 0), still at right angles to the surface direction (1, -1,
  // 0), which becomes (2, -1, 0).
  glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
  // Negative when an odd number of axes is flipped: scale (-1, 1, 1) gives -1, while (-1, -1, 1)
  // gives 1, which is a half turn and keeps the winding.
  const bool mirrored = glm::determinant(glm::mat3(transform)) < 0;
  for (size_t i = 0; i < other.positions.size(); ++i) {
    positions.push_back(Vec3(transform * Vec4(other.positions[i], 1)));
    if (wantNormals) {
      Vec3 n = i < other.normals.size() ? normalMatrix * other.normals[i] : Vec3(0, 1, 0);
      float len = glm::length(n);
      normals.push_back(len > 1e-12f ? n / len : Vec3(0, 1, 0));
    }
    if (wantColors) {
      Color c = i < other.colors.size() ? other.colors[i] : Color::White();
      colors.push_back({c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a});
    }
    if (wantUvs) uvs.push_back(i < other.uvs.size() ? other.uvs[i] : Vec2(0));
    if (wantBones) boneIndices.push_back(i < other.boneIndices.size() ? other.boneIndices[i] : 0.0f);
  }
  for (size_t i = 0; i < other.indices.size(); ++i) indices.push_back(base + other.indices[i]);
  // A mirroring transform turns faces inside out; swap winding to keep them facing outwards.
  if (mirrored && other.topology == MeshTopology::Triangles)
    for (size_t i = indices.size() - other.indices.size(); i + 2 < indices.size(); i += 3)
      std::swap(indices[i + 1], indices[i + 2]);
  MarkChanged();
}

bool Mesh::Validate(std::string& error) const {
  const size_t n = positions.size();
  if (!normals.empty() && normals.size() != n) return error = "normals do not match positions", false;
  if (!colors.empty() && colors.size() != n) return error = "colours do not match positions", false;
  if (!uvs.empty() && uvs.size() != n) return error = "uvs do not match positions", false;
  if (!boneIndices.empty() && boneIndices.size() != n) return error = "bone indices do not match positions", false;
  // Any topology other than Triangles is counted in pairs, so 7 indices fail either way: 7 % 3 and
  // 7 % 2 are both 1.
  size_t per = topology == MeshTopology::Triangles ? 3 : 2;
  if (indices.size() % per) return error = "index count is not a multiple of " + std::to_string(per), false;
  for (uint32_t i : indices)
    if (i >= n) return error = "index " + std::to_string(i) + " out of range", false;
  return true;
}

std::vector<uint32_t> Mesh::PositionIndices() const {
  // Keyed by the bits of position and bone: equal values share (a -0 and a 0 stay apart, which
  // only means a vertex less shared).
  struct Key {
    std::array<uint32_t, 4> bits;
    bool operator==(const Key&) const = default;
  };
  struct Hash {
    size_t operator()(const Key& k) const {
      uint64_t h = 1469598103934665603ull;
      for (uint32_t b : k.bits) h = (h ^ b) * 1099511628211ull;
      return size_t(h);
    }
  };
  std::unordered_map<Key, uint32_t, Hash> first;
  first.reserve(positions.size());
  std::vector<uint32_t> canonical(positions.size());
  for (size_t v = 0; v < positions.size(); ++v) {
    // Relies on boneIndices being empty or as long as positions, which Validate checks; a shorter
    // array would be read past its end.
    const float bone = boneIndices.empty() ? 0.0f : boneIndices[v];
    Key k;
    std::memcpy(k.bits.data(), &positions[v], sizeof(Vec3));
    std::memcpy(&k.bits[3], &bone, sizeof(float));
    // emplace keeps an entry that is already there and returns it, so the lowest vertex index
    // wins. If vertices 0 and 5 match, canonical[5] is 0 and every index 5 comes out as 0.
    canonical[v] = first.emplace(k, uint32_t(v)).first->second;
  }
  std::vector<uint32_t> out(indices.size());
  // An index past the last vertex is passed through unchanged. The result still refers to the
  // mesh's full positions array, which is not compacted.
  for (size_t i = 0; i < indices.size(); ++i) out[i] = indices[i] < canonical.size() ? canonical[indices[i]] : indices[i];
  return out;
}

namespace {

// Flat-shaded shape building: every triangle has its own vertices and its face normal;
// winding is fixed so the normal points away from `inside` (clockwise seen from outside).
struct Builder {
  Mesh& m;
  void Tri(Vec3 a, Vec3 b, Vec3 c, Vec2 ua, Vec2 ub, Vec2 uc, const Vec3& outward) {
    Vec3 n = glm::cross(b - a, c - a);
    float len = glm::length(n);
    if (len < 1e-12f) return;  // degenerate (a pole of a sphere)
    n /= len;
    if (glm::dot(n, outward) < 0) {
      // The uvs swap along with their corners, or the texture would be mirrored. Corners (0,0,0),
      // (1,0,0), (0,1,0) give normal +z; with outward -z the last two trade places and the normal
      // flips.
      std::swap(b, c);
      std::swap(ub, uc);
      n = -n;
    }
    uint32_t base = uint32_t(m.positions.size());
    m.positions.insert(m.positions.end(), {a, b, c});
    m.normals.insert(m.normals.end(), {n, n, n});
    m.uvs.insert(m.uvs.end(), {ua, ub, uc});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2});
  }
  // A flat quad a-b-c-d (in order around it): four vertices sharing the face normal.
  void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec2 ua, Vec2 ub, Vec2 uc, Vec2 ud, const Vec3& outward) {
    Vec3 n = glm::cross(b - a, c - a);
    float len = glm::length(n);
    // If a, b and c span no area, the other half a-c-d may still do so; Tri drops it too when it
    // is degenerate.
    if (len < 1e-12f) return Tri(a, c, d, ua, uc, ud, outward);
    n /= len;
    if (glm::dot(n, outward) < 0) {
      // Exchanging b and d reverses the way round while a and c stay put, so the split along a-c
      // below remains valid.
      std::swap(b, d);
      std::swap(ub, ud);
      n = -n;
    }
    uint32_t base = uint32_t(m.positions.size());
    m.positions.insert(m.positions.end(), {a, b, c, d});
    m.normals.insert(m.normals.end(), {n, n, n, n});
    m.uvs.insert(m.uvs.end(), {ua, ub, uc, ud});
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
};

Vec3 Ring(float radius, float y, float angle) { return {radius * std::sin(angle), y, radius * std::cos(angle)}; }

// A surface of revolution around y through the profile points (radius, y), top to bottom.
void Lathe(Builder& b, const std::vector<Vec2>& profile, int segments) {
  segments = std::max(segments, 3);
  for (size_t r = 0; r + 1 < profile.size(); ++r) {
    Vec2 p0 = profile[r], p1 = profile[r + 1];
    for (int s = 0; s < segments; ++s) {
      float a0 = 2 * math::kPi * float(s) / float(segments);
      float a1 = 2 * math::kPi * float(s + 1) / float(segments);
      Vec3 v00 = Ring(p0.x, p0.y, a0), v01 = Ring(p0.x, p0.y, a1);
      Vec3 v10 = Ring(p1.x, p1.y, a0), v11 = Ring(p1.x, p1.y, a1);
      float u0 = float(s) / float(segments), u1 = float(s + 1) / float(segments);
      // v falls evenly per profile point, not by distance: the four points of a cylinder get 1,
      // 2/3, 1/3 and 0.
      float vt = 1 - float(r) / float(profile.size() - 1), vb = 1 - float(r + 1) / float(profile.size() - 1);
      // Outward: away from the axis, and up/down where the profile is a flat cap.
      Vec3 mid = (v00 + v01 + v10 + v11) * 0.25f;
      Vec3 outward = Vec3(mid.x, 0, mid.z);
      // A flat band has no sideways direction to go by, so the sign of its height decides: a cap
      // at y = 1 faces up, one at -1 down. This needs profiles centred on y = 0.
      if (glm::length(outward) < 1e-4f || std::abs(p0.y - p1.y) < 1e-6f) outward = Vec3(0, mid.y >= 0 ? 1 : -1, 0);
      else outward += Vec3(0, mid.y, 0) * 0.01f;
      // Where one end of the band lies on the axis, two corners of the quad coincide, so a single
      // triangle is made instead.
      if (p0.x < 1e-6f) b.Tri(v00, v11, v10, {u0, vt}, {u1, vb}, {u0, vb}, outward);
      else if (p1.x < 1e-6f) b.Tri(v00, v01, v10, {u0, vt}, {u1, vt}, {u0, vb}, outward);
      else b.Quad(v00, v01, v11, v10, {u0, vt}, {u1, vt}, {u1, vb}, {u0, vb}, outward);
    }
  }
}

}  // namespace

Mesh Mesh::Box(const Vec3& size) {
  Mesh m;
  Builder b{m};
  Vec3 h = size * 0.5f;
  const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int axis = 0; axis < 3; ++axis)
    for (int sign = -1; sign <= 1; sign += 2) {
      Vec3 n = axes[axis] * float(sign);
      Vec3 u = axes[(axis + 1) % 3], v = axes[(axis + 2) % 3];
      Vec3 c = n * h;
      Vec3 du = u * h, dv = v * h;
      // Both signs pass the corners in the same order; Builder reverses them where the normal
      // would point inwards. Six faces of four vertices make 24 vertices and 36 indices.
      b.Quad(c - du - dv, c + du - dv, c + du + dv, c - du + dv, {0, 0}, {1, 0}, {1, 1}, {0, 1}, n);
    }
  m.MarkChanged();
  return m;
}

Mesh Mesh::Sphere(float radius, int segments, int rings) {
  Mesh m;
  Builder b{m};
  rings = std::max(rings, 2);
  std::vector<Vec2> profile;
  for (int r = 0; r <= rings; ++r) {
    float t = math::kPi * float(r) / float(rings);
    profile.push_back({radius * std::sin(t), radius * std::cos(t)});
  }
  // The sine of a rounded pi is not exactly 0, so both ends are put on the axis to make each pole
  // a single point.
  profile.front().x = profile.back().x = 0;
  Lathe(b, profile, segments);
  m.MarkChanged();
  return m;
}

Mesh Mesh::Cylinder(float radius, float height, int segments) {
  Mesh m;
  Builder b{m};
  float h = height * 0.5f;
  // Starting and ending on the axis closes the solid: the three bands are the top cap, the wall
  // and the bottom cap.
  Lathe(b, {{0, h}, {radius, h}, {radius, -h}, {0, -h}}, segments);
  m.MarkChanged();
  return m;
}

Mesh Mesh::Capsule(float radius, float height, int segments, int capRings) {
  Mesh m;
  Builder b{m};
  capRings = std::max(capRings, 1);
  // Half the length of the straight part: height 2 and radius 0.5 give 0.5. A height below the
  // diameter gives 0, and the shape becomes a sphere of that radius.
  float half = std::max(height * 0.5f - radius, 0.0f);
  std::vector<Vec2> profile;
  for (int r = 0; r <= capRings; ++r) {
    float t = 0.5f * math::kPi * float(r) / float(capRings);
    profile.push_back({radius * std::sin(t), half + radius * std::cos(t)});
  }
  // The equator is repeated at -half, and the band between the two copies is the wall. With half
  // at 0 the copies coincide and Builder drops the empty faces.
  for (int r = 0; r <= capRings; ++r) {
    float t = 0.5f * math::kPi + 0.5f * math::kPi * float(r) / float(capRings);
    profile.push_back({radius * std::sin(t), -half + radius * std::cos(t)});
  }
  profile.front().x = profile.back().x = 0;
  Lathe(b, profile, segments);
  m.MarkChanged();
  return m;
}

Mesh Mesh::Cone(float radius, float height, int segments) {
  Mesh m;
  Builder b{m};
  float h = height * 0.5f;
  Lathe(b, {{0, h}, {radius, -h}, {0, -h}}, segments);
  m.MarkChanged();
  return m;
}

Mesh Mesh::Fan(float radius, float angle, int segments) {
  Mesh m;
  segments = std::max(segments, 1);
  angle = std::clamp(angle, 0.0f, 360.0f);
  m.positions.push_back({0, 0, 0});
  m.normals.push_back(math::kUp);
  m.uvs.push_back({0.5f, 0});
  for (int i = 0; i <= segments; ++i) {
    // Spreads the rim evenly about +z: 60 degrees in 3 slices gives -30, -10, 10 and 30. At 360
    // the first and last points meet but stay separate vertices, with u at 0 and 1.
    const float a = glm::radians(-angle * 0.5f + angle * float(i) / float(segments));
    const Vec3 p{std::sin(a) * radius, 0, std::cos(a) * radius};
    m.positions.push_back(p);
    m.normals.push_back(math::kUp);
    m.uvs.push_back({float(i) / float(segments), 1});
  }
  // Wound so that the face looks up (clockwise seen from above in a left-handed world).
  for (int i = 0; i < segments; ++i) {
    // The tip is vertex 0, so slice i lies between rim vertices i + 1 and i + 2; the last one used
    // is segments + 1.
    m.indices.push_back(0);
    m.indices.push_back(uint32_t(i + 1));
    m.indices.push_back(uint32_t(i + 2));
  }
  m.MarkChanged();
  return m;
}

Mesh Mesh::Quad(const Vec2& size) {
  Mesh m;
  Builder b{m};
  Vec2 h = size * 0.5f;
  b.Quad({-h.x, -h.y, 0}, {-h.x, h.y, 0}, {h.x, h.y, 0}, {h.x, -h.y, 0}, {0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0, -1});
  m.MarkChanged();
  return m;
}

Mesh Mesh::Primitive(PrimitiveType type, int segments, float angle) {
  switch (type) {
    case PrimitiveType::Box: return Box();
    // Rings follow the segment count: 12 gives 8. Multiplying before dividing matters, since 2 / 3
    // alone is 0 in integers.
    case PrimitiveType::Sphere: return Sphere(0.5f, segments, std::max(segments * 2 / 3, 3));
    case PrimitiveType::Cylinder: return Cylinder(0.5f, 2.0f, segments);
    case PrimitiveType::Capsule: return Capsule(0.5f, 2.0f, segments, std::max(segments / 4, 2));
    case PrimitiveType::Cone: return Cone(0.5f, 1.0f, segments);
    case PrimitiveType::Quad: return Quad();
    case PrimitiveType::Fan: return Fan(0.5f, angle, segments);
  }
  return Box();
}

}  // namespace engine
