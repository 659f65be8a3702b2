#pragma once
// Graphics: widgets that draw into their canvas. Each frame a graphic fills a VertexHelper with
// its geometry in its own local space (the RectTransform's rectangle); mesh modifiers on the
// same object (Shadow, Outline) then change it; the canvas batches the result.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/content/asset.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Canvas;
class Material;
class RectTransform;
class Texture;

struct UiVertex {
  Vec3 position{0, 0, 0};
  Color color;
  Vec2 uv{0, 0};
};

class VertexHelper {
 public:
  std::vector<UiVertex> vertices;
  std::vector<uint32_t> indices;

  void Clear() {
    vertices.clear();
    indices.clear();
  }
  size_t vertexCount() const { return vertices.size(); }
  size_t triangleCount() const { return indices.size() / 3; }
  uint32_t AddVert(const Vec3& p, const Color& c, const Vec2& uv) {
    vertices.push_back({p, c, uv});
    return uint32_t(vertices.size() - 1);
  }
  void AddTriangle(uint32_t a, uint32_t b, uint32_t c) { indices.insert(indices.end(), {a, b, c}); }
  // An axis-aligned quad: corners bottom-left, top-left, top-right, bottom-right.
  void AddQuad(Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax, const Color& c);
  // The area covered by the triangles (tests and effects).
  float Area() const;
};

// What a graphic may need to know while building: how many screen pixels a reference unit is,
// and where its local space sits in the canvas (text snaps itself to the pixel grid with it).
struct MeshContext {
  float pixelsPerUnit = 1;
  Mat4 localToCanvas{1.0f};
  Vec2 canvasSize{0, 0};  // reference units; the canvas centre is its local origin
  bool pixelSnap = false;  // the canvas fills the screen, so canvas units map to pixels
};

class Graphic : public Component {
  LOCKUP_COMPONENT(Graphic)
 public:
  Color color = Color::White();
  bool raycastTarget = true;
  Asset<Material> material;  // null: the UI material

  // Multiplied over color when drawn: selectable transitions and fades from code use it.
  Color tint = Color::White();
  // Tints towards `target` over `duration` seconds of real time (0: at once).
  void CrossFadeColor(const Color& target, float duration);

  RectTransform* rectTransform() const;
  // The canvas this graphic draws in (the nearest above), or null.
  Canvas* canvas() const;
  // The texture it samples; null: white.
  virtual const Texture* mainTexture() const { return nullptr; }
  // Every texel it draws with is fully opaque (no texture: the built-in white).
  virtual bool OpaqueTexels() const { return !mainTexture(); }
  // Fills vh with this frame's geometry in local space, colours premultiplied by `color`.
  virtual void PopulateMesh(VertexHelper& vh, const MeshContext& ctx) = 0;
  // Whether a hit at this local point (already inside the rectangle) counts.
  virtual bool IsRaycastLocationValid(Vec2 /*local*/) const { return true; }

 protected:
  void Update() override;

 private:
  Color fadeFrom_, fadeTo_;
  float fadeTime_ = 0, fadeDuration_ = 0;
  bool fading_ = false;
};

// Changes a graphic's geometry after it is built; components on the graphic's object.
class MeshModifier {
 public:
  virtual ~MeshModifier() = default;
  virtual void ModifyMesh(VertexHelper& vh) = 0;
};

// A copy of the geometry behind it, moved by effectDistance (reference units) and tinted.
class Shadow : public Component, public MeshModifier {
  LOCKUP_COMPONENT(Shadow)
 public:
  Color effectColor{0, 0, 0, 0.5f};
  Vec2 effectDistance{1, -1};
  bool useGraphicAlpha = true;  // the copy's alpha follows the original's
  void ModifyMesh(VertexHelper& vh) override;

 protected:
  // Puts tinted copies of the geometry, moved by each offset, in front of the original.
  void Rebuild(VertexHelper& vh, const Vec2* offsets, size_t count) const;
};

// Four shadows around the geometry: a border for text and icons.
class Outline : public Shadow {
  LOCKUP_COMPONENT(Outline)
 public:
  Outline() { effectDistance = {2, -2}; }
  void ModifyMesh(VertexHelper& vh) override;
};

}  // namespace engine
