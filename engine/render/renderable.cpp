#include "engine/render/renderable.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

#include "engine/core/component.h"
#include "engine/render/material.h"

namespace engine {

// Looked up on the first call, not in the constructor, where the cross-cast could not yet see the
// derived object. A null result is cached too.
Component* Renderable::component() {
  if (!resolved_) {
    component_ = dynamic_cast<Component*>(this);
    resolved_ = true;
  }
  return component_;
}

void RenderContext::Begin(Camera* camera, const Mat4& view, const Mat4& projection, int pixelWidth, int pixelHeight,
                          float time) {
  Reset();
  camera_ = camera;
  view_ = view;
  projection_ = projection;
  viewProjection_ = projection * view;
  Mat4 inv = glm::inverse(view);
  cameraPosition_ = Vec3(inv[3]);
  cameraForward_ = Vec3(inv * Vec4(0, 0, 1, 0));
  pixelWidth_ = pixelWidth;
  pixelHeight_ = pixelHeight;
  time_ = time;
}

void RenderContext::Reset() {
  commands_.clear();
  temporariesUsed_ = 0;
  source_ = nullptr;
  layer_ = 0;
}

void RenderContext::DrawMesh(const Mesh& mesh, const Material& material, const Mat4& model,
                             const DrawSettings& settings) {
  if (mesh.empty() || !material.shader()) return;
  DrawCommand c;
  c.mesh = &mesh;
  c.material = &material;
  c.model = model;
  c.settings = settings;
  c.queue = material.renderQueue();
  c.layer = layer_;
  c.source = source_;
  c.order = commands_.size();
  if (settings.hasDistance) {
    c.depth = c.farDepth = settings.distance;
  } else {
    // The view depth of the mesh's centre, and of its box's farthest corner.
    const Bounds& b = mesh.bounds();
    Vec3 centre = Vec3(model * Vec4(b.center, 1));
    c.depth = (view_ * Vec4(centre, 1)).z;
    const Vec3 forward(view_[0][2], view_[1][2], view_[2][2]);  // a world direction's view depth
    float reach = 0;
    for (int k = 0; k < 3; ++k) reach += std::abs(glm::dot(forward, Vec3(model[k]))) * b.extents[k];
    // A mesh deep for its distance (a room's floor and walls) sorts by its far side, so what
    // stands in front of it draws first; smaller ones by their centre.
    c.farDepth = reach > 0.5f * std::abs(c.depth) ? c.depth + reach : c.depth;
  }
  commands_.push_back(c);
}

Mesh& RenderContext::TemporaryMesh() {
  // Temporaries live in a deque because growing it keeps earlier meshes in place, and queued
  // commands point at them. Reset only rewinds the count, so later frames refill the same meshes.
  if (temporariesUsed_ == temporaries_.size()) temporaries_.emplace_back();
  Mesh& m = temporaries_[temporariesUsed_++];
  m.dynamic = true;
  m.positions.clear();
  m.normals.clear();
  m.colors.clear();
  m.uvs.clear();
  m.indices.clear();
  m.topology = MeshTopology::Triangles;
  return m;
}

void RenderContext::Sort() {
  auto group = [](int queue) { return RenderQueue::IsOverlay(queue) ? 2 : RenderQueue::IsOpaque(queue) ? 0 : 1; };
  std::stable_sort(commands_.begin(), commands_.end(), [&](const DrawCommand& a, const DrawCommand& b) {
    if (a.queue != b.queue) return a.queue < b.queue;
    switch (group(a.queue)) {
      case 0:
        // Near to far: what stands in a room draws before the floor and walls around it, which
        // then fail the depth test there.
        if (a.farDepth != b.farDepth) return a.farDepth < b.farDepth;
        return a.order < b.order;
      case 1:
        if (a.settings.sortingOrder != b.settings.sortingOrder) return a.settings.sortingOrder < b.settings.sortingOrder;
        if (a.depth != b.depth) return a.depth > b.depth;  // back to front
        return a.order < b.order;
      default:
        if (a.settings.sortingOrder != b.settings.sortingOrder) return a.settings.sortingOrder < b.settings.sortingOrder;
        return a.order < b.order;
    }
  });
}

}  // namespace engine
