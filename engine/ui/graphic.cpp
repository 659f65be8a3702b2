/*
 * Builds and alters the triangle lists that UI widgets draw, and fades a graphic's tint over time.
 * CrossFadeColor records the two ends of a fade, and Update moves the tint between them frame by
 * frame. Shadow and Outline differ only in the offsets they hand to Rebuild, which rewrites the
 * whole VertexHelper, so a second modifier also copies what the first one added.
 */
#include "engine/ui/graphic.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void VertexHelper::AddQuad(Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax, const Color& c) {
  uint32_t i = uint32_t(vertices.size());
  vertices.push_back({{min.x, min.y, 0}, c, {uvMin.x, uvMin.y}});
  vertices.push_back({{min.x, max.y, 0}, c, {uvMin.x, uvMax.y}});
  vertices.push_back({{max.x, max.y, 0}, c, {uvMax.x, uvMax.y}});
  vertices.push_back({{max.x, min.y, 0}, c, {uvMax.x, uvMin.y}});
  // Indices count from the vertices already present, so quads can be appended to a filled helper.
  // Both triangles wind clockwise with y up.
  indices.insert(indices.end(), {i, i + 1, i + 2, i + 2, i + 3, i});
}

// Half the cross product of two edges, made absolute so winding does not matter. Overlapping
// triangles count twice.
float VertexHelper::Area() const {
  float area = 0;
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    Vec3 a = vertices[indices[i]].position, b = vertices[indices[i + 1]].position, c = vertices[indices[i + 2]].position;
    area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
  }
  return area;
}

RectTransform* Graphic::rectTransform() const { return object().GetComponent<RectTransform>(); }

Canvas* Graphic::canvas() const { return object().GetComponentInParent<Canvas>(); }

void Graphic::CrossFadeColor(const Color& target, float duration) {
  if (duration <= 0) {
    tint = target;
    fading_ = false;
    return;
  }
  // Starting from the current tint lets a call made during a fade carry on without a jump.
  fadeFrom_ = tint;
  fadeTo_ = target;
  fadeTime_ = 0;
  fadeDuration_ = duration;
  fading_ = true;
}

void Graphic::Update() {
  if (!fading_) return;
  fadeTime_ += engine().clock().unscaledDeltaTime();
  float t = fadeTime_ / fadeDuration_;
  if (t >= 1) {
    tint = fadeTo_;
    fading_ = false;
  } else {
    tint = Lerp(fadeFrom_, fadeTo_, t);
  }
}

void Shadow::Rebuild(VertexHelper& vh, const Vec2* offsets, size_t count) const {
  // Copies first, so they are drawn underneath the original.
  std::vector<UiVertex> verts = std::move(vh.vertices);
  std::vector<uint32_t> idx = std::move(vh.indices);
  // A moved-from vector has unspecified contents, so both are emptied before being refilled.
  vh.Clear();
  vh.vertices.reserve(verts.size() * (count + 1));
  vh.indices.reserve(idx.size() * (count + 1));
  auto append = [&](const Vec2* offset) {
    // Each copy's indices must point at its own vertices: for a quad, the second copy starts at 4.
    uint32_t base = uint32_t(vh.vertices.size());
    for (UiVertex v : verts) {
      if (offset) {
        v.position.x += offset->x;
        v.position.y += offset->y;
        float a = useGraphicAlpha ? effectColor.a * v.color.a : effectColor.a;
        v.color = {effectColor.r, effectColor.g, effectColor.b, a};
      }
      vh.vertices.push_back(v);
    }
    for (uint32_t i : idx) vh.indices.push_back(base + i);
  };
  for (size_t k = 0; k < count; ++k) append(&offsets[k]);
  // The original goes last, unmoved and in its own colours.
  append(nullptr);
}

void Shadow::ModifyMesh(VertexHelper& vh) {
  if (!isActiveAndEnabled() || vh.vertices.empty()) return;
  Rebuild(vh, &effectDistance, 1);
}

void Outline::ModifyMesh(VertexHelper& vh) {
  if (!isActiveAndEnabled() || vh.vertices.empty()) return;
  Vec2 d = effectDistance;
  // One copy per diagonal; a quad of 4 vertices ends up as 20.
  Vec2 offsets[4] = {{d.x, d.y}, {d.x, -d.y}, {-d.x, d.y}, {-d.x, -d.y}};
  Rebuild(vh, offsets, 4);
}

}  // namespace engine
