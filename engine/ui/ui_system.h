#pragma once
// The interface system: the live canvases, the layout pass (RectTransforms → Transforms), the
// batching of graphics into canvas meshes, and hit testing of graphics at screen points.
// Layout runs before the event system routes input and again before drawing.

#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/ref.h"
#include "engine/render/shader.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic.h"

namespace engine {

class Canvas;
class CanvasGroup;
class Mask;
class Material;
class MeshModifier;
class RectMask2D;
class RectTransform;
class Texture;

// The interface parts of one object, found once and reused while its components stay the same
// (checked by their instance ids). Whether each is enabled is read when used.
struct UiNode {
  std::vector<uint64_t> ids;
  RectTransform* rect = nullptr;
  Graphic* graphic = nullptr;
  Mask* mask = nullptr;
  RectMask2D* rectMask = nullptr;
  Canvas* canvas = nullptr;
  std::vector<CanvasGroup*> groups;
  std::vector<MeshModifier*> modifiers;
  std::vector<Component*> modifierComponents;
};

// What a pointer is over: a graphic of a canvas, or a collider of the 3D world.
struct RaycastResult {
  Ref<SceneObject> object;
  Ref<Component> target;       // the Graphic, or the physics collider
  Vec3 worldPosition{0, 0, 0};
  Vec3 worldNormal{0, 0, -1};
  float distance = 0;          // from the camera (the ray's origin)
  Vec2 screenPosition{0, 0};
  bool isUi = false;
  int sortingOrder = 0;        // the canvas's
  int depth = 0;               // drawing order inside the canvas (higher is on top)
  explicit operator bool() const { return bool(object); }
};

struct UiStats {
  int canvases = 0;
  int graphics = 0;
  int batches = 0;
  int vertices = 0;
  int hidden = 0;  // graphics left out: wholly under a later opaque plain rectangle of their canvas
};

class UiSystem : public Subsystem {
 public:
  explicit UiSystem(Engine& engine);
  ~UiSystem() override;

  void Register(Canvas& canvas);
  void Unregister(Canvas& canvas);
  // Canvases that draw on their own (roots and nested override-sorting ones), first drawn first.
  std::vector<Canvas*> drawOrder() const;

  // Places every canvas for the current screen and lays out every RectTransform under them.
  void LayoutAll();
  // Layout, then every canvas's batches. Run before drawing.
  void BuildAll();
  void Build(Canvas& canvas);

  // Graphics that take pointer hits at the screen point, topmost first.
  std::vector<RaycastResult> Raycast(Vec2 screen);

  GlyphAtlas& glyphs() { return glyphs_; }
  // The material graphics draw with unless they name one: the UI shader, alpha blended, no
  // culling, no depth writes. Canvases filmed by a camera test depth (so 3D objects inside them
  // sort correctly); overlays do not (they draw over whatever the cameras left).
  const Material* defaultMaterial(bool depthTest = true);
  // The same material drawing under a stencil test, for masks (cached).
  const Material* StencilMaterial(const Material* base, int ref, StencilOp pass, bool colorWrite);
  const Texture* whiteTexture();

  const UiStats& stats() const { return stats_; }

  const UiNode& NodeOf(const SceneObject& object);
  // Live: enabled in an active object, not being destroyed.
  static bool Live(const Component* c) { return c && c->isActiveAndEnabled() && !c->destroying(); }

 private:
  friend class CanvasBuilder;
  Engine* engine_;
  std::vector<Ref<Canvas>> canvases_;
  GlyphAtlas glyphs_;
  std::shared_ptr<Material> default_, overlay_;
  std::shared_ptr<Texture> white_;
  std::map<std::tuple<const Material*, int, int, bool>, std::unique_ptr<Material>> stencil_;
  UiStats stats_;
  VertexHelper scratch_;
  std::unordered_map<const SceneObject*, UiNode> nodes_;
  uint64_t prunedFrame_ = 0;
  // Per root canvas, the rectangles of its active objects in hierarchy order, each with the
  // entry whose rectangle it is laid out in (-1: a plain object's zero rectangle). Made again
  // only when the scene's shape changes; the layout pass just walks it.
  struct LayoutEntry {
    RectTransform* rect;
    int parent;
  };
  struct LayoutList {
    std::vector<LayoutEntry> entries;
    uint64_t stamp = ~0ull;
  };
  std::unordered_map<const Canvas*, LayoutList> layouts_;
  void CollectLayout(Transform& parent, int parentEntry, LayoutList& list);
};

}  // namespace engine
