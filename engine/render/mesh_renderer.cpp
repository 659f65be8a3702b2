/*
 * Bakes primitive parts into one mesh, and draws an object's mesh once per material. MeshFilter
 * and PrimitiveModel build their mesh on first request and hold it, so later changes to their
 * fields do not show until the held mesh is dropped. MeshRenderer asks the object's providers for
 * a mesh both when drawing and when giving its bounds, and turns to RenderSystem for a material
 * when its list is empty.
 */
#include "engine/render/mesh_renderer.h"

#include <tuple>

#include "engine/content/field_traits.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/render_system.h"

namespace engine {

void PrimitivePart::Reflect(StructFields<PrimitivePart>& f) {
  f("shape", &PrimitivePart::shape);
  f("position", &PrimitivePart::position);
  f("rotation", &PrimitivePart::rotation);
  f("size", &PrimitivePart::size);
  f("color", &PrimitivePart::color);
  f("bone", &PrimitivePart::bone);
  f("segments", &PrimitivePart::segments);
  f("angle", &PrimitivePart::angle);
}

Mesh BakePrimitiveParts(const std::vector<PrimitivePart>& parts, int defaultSegments) {
  Mesh out;
  // Unit shapes are shared between parts of the same kind and detail.
  std::vector<std::pair<std::tuple<PrimitiveType, int, float>, Mesh>> cache;
  for (const PrimitivePart& p : parts) {
    int seg = p.segments > 0 ? p.segments : defaultSegments;
    // The angle counts only for fans, so two boxes with different angles still share one unit
    // mesh.
    auto key = std::make_tuple(p.shape, seg, p.shape == PrimitiveType::Fan ? p.angle : 0.0f);
    const Mesh* unit = nullptr;
    for (auto& [k, m] : cache)
      if (k == key) unit = &m;
    if (!unit) {
      cache.emplace_back(key, Mesh::Primitive(p.shape, seg, p.angle));
      // This pointer is used before the next emplace_back, which may move the cached meshes.
      unit = &cache.back().second;
    }
    out.Append(*unit, math::TRS(p.position, p.rotation, p.size), p.color);
  }
  out.MarkChanged();
  return out;
}

std::string PrimitivePartsKey(const std::vector<PrimitivePart>& parts, int defaultSegments) {
  std::string key;
  // Appends raw bytes field by field, which keeps struct padding out of the key. Fields have fixed
  // sizes, so no separators are needed.
  auto add = [&key](const auto& value) { key.append(reinterpret_cast<const char*>(&value), sizeof value); };
  add(defaultSegments);
  for (const PrimitivePart& p : parts) {
    add(p.shape);
    add(p.position);
    add(p.rotation);
    add(p.size);
    add(p.color);
    add(p.bone);
    add(p.segments);
    add(p.angle);
  }
  return key;
}

namespace {
std::shared_ptr<Material> FallbackMaterial(const char* shader) {
  if (!Engine::HasCurrent()) return nullptr;
  auto* rs = Engine::Current().Find<RenderSystem>();
  return rs ? rs->DefaultMaterial(shader) : nullptr;
}

// The renderer's own copy of its first material.
Material& OwnMaterial(std::vector<Asset<Material>>& materials, const char* fallbackShader) {
  if (materials.empty()) materials.push_back({});
  Asset<Material>& first = materials.front();
  // An owned copy has no path; a shared one keeps the path it was loaded from.
  if (!first.ptr || !first.path.empty() || first.ptr.use_count() > 1) {
    // The slot is empty, loaded from a path or also held elsewhere, so writing to it could change
    // another user's material. The copy has no path and one owner, so later calls return it as
    // long as nobody else holds it.
    std::shared_ptr<Material> source = first.ptr ? first.ptr : FallbackMaterial(fallbackShader);
    first.ptr = source ? std::make_shared<Material>(*source) : std::make_shared<Material>();
    first.path.clear();
  }
  return *first.ptr;
}
}  // namespace

std::shared_ptr<Mesh> MeshFilter::sharedMesh() {
  if (!mesh_ && shape != MeshShape::None) {
    // MeshShape lists None first and then follows PrimitiveType's order, so Box goes from 1 to 0.
    // Both enums must keep the same order.
    Mesh m = Mesh::Primitive(PrimitiveType(int(shape) - 1), segments);
    Mesh scaled;
    scaled.Append(m, math::TRS(Vec3(0), math::Identity(), size), color);
    mesh_ = std::make_shared<Mesh>(std::move(scaled));
  }
  return mesh_;
}

const Mesh* PrimitiveModel::ProvidedMesh() {
  if (!mesh_)
    mesh_ = SharedBake<Mesh>(PrimitivePartsKey(parts, segments), [this] { return BakePrimitiveParts(parts, segments); });
  return mesh_.get();
}

std::shared_ptr<Material> MeshRenderer::sharedMaterial() const {
  return materials.empty() ? nullptr : materials.front().ptr;
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material) {
  if (materials.empty()) materials.push_back({});
  materials.front().ptr = std::move(material);
  // Any non-empty path marks the material as shared, so material() copies it before handing it out
  // for changes.
  materials.front().path = "(set)";
}

Material& MeshRenderer::material() { return OwnMaterial(materials, "Shaders/FlatLit"); }

const Mesh* MeshRenderer::FindMesh() const {
  // The first provider not being destroyed decides, even if its mesh is null.
  for (auto& c : object().components())
    if (auto* p = dynamic_cast<MeshProvider*>(c.get()); p && !c->destroying()) return p->ProvidedMesh();
  return nullptr;
}

void MeshRenderer::Render(RenderContext& ctx) {
  const Mesh* mesh = FindMesh();
  if (!mesh || mesh->empty()) return;
  DrawSettings s;
  s.castShadows = castShadows;
  s.receiveShadows = receiveShadows;
  s.sortingOrder = sortingOrder;
  const Mat4& model = transform().localToWorld();
  // Only an empty list gets the default material; a list of null entries draws nothing.
  if (materials.empty()) {
    auto m = FallbackMaterial("Shaders/FlatLit");
    if (m) ctx.DrawMesh(*mesh, *m, model, s);
    return;
  }
  for (auto& m : materials)
    if (m.ptr) ctx.DrawMesh(*mesh, *m.ptr, model, s);
}

bool MeshRenderer::GetWorldBounds(Bounds& out) const {
  const Mesh* mesh = FindMesh();
  if (!mesh) return false;
  out = mesh->bounds().Transformed(transform().localToWorld());
  return true;
}

}  // namespace engine
