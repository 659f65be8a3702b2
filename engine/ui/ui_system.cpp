/*
 * Lays out the interface, turns each canvas into batched meshes and answers pointer hits. Once a
 * frame BuildAll first runs LayoutAll, which sizes root canvases and then their rectangles from
 * parent to child, and then runs a CanvasBuilder over each canvas in drawing order. The builder
 * and the HitCollector behind Raycast walk the same object tree under matching rules for activity,
 * nested canvases, groups and masks, so what is hit agrees with what is drawn. Both read
 * components through the NodeOf cache and rely on rectangles from the latest layout. Materials and
 * the white texture are made on first use and then shared, which lets batches be matched by
 * pointer.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/render_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"

namespace engine {

UiSystem::UiSystem(Engine& engine) : engine_(&engine) {}
UiSystem::~UiSystem() = default;

// Registering a canvas twice is harmless: the second call finds it in the list and leaves its
// place as it was.
void UiSystem::Register(Canvas& canvas) {
  for (auto& c : canvases_)
    if (c.get() == &canvas) return;
  canvases_.emplace_back(&canvas);
}

// The layout list is keyed by the canvas's address, so it is dropped here; otherwise a later
// canvas at the same address could find stale rectangle pointers. References whose canvas is
// already gone are swept out in the same pass.
void UiSystem::Unregister(Canvas& canvas) {
  layouts_.erase(&canvas);
  canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(),
                                 [&](const Ref<Canvas>& c) { return !c || c.get() == &canvas; }),
                  canvases_.end());
}

// Finds an object's interface components without casting on each visit. An entry is keyed by
// address and counts as current only while its stored instance ids equal the object's component
// list in number and order. Adding, removing or swapping a component, or another object taking the
// address, therefore rebuilds it. The result belongs to the cache, so do not keep it across
// frames.
const UiNode& UiSystem::NodeOf(const SceneObject& o) {
  UiNode& n = nodes_[&o];
  const auto& comps = o.components();
  bool same = n.ids.size() == comps.size();
  for (size_t i = 0; same && i < comps.size(); ++i) same = comps[i]->instanceId() == n.ids[i];
  if (same) return n;
  n = UiNode{};
  for (auto& owned : comps) {
    Component* c = owned.get();
    n.ids.push_back(c->instanceId());
    if (auto* r = dynamic_cast<RectTransform*>(c)) {
      // With several rectangles or graphics on one object the first one counts; for the mask,
      // rectangle mask and canvas below, the last one does. Canvas groups are all kept, in
      // component order.
      if (!n.rect) n.rect = r;
    } else if (auto* g = dynamic_cast<Graphic*>(c)) {
      if (!n.graphic) n.graphic = g;
    } else if (auto* m = dynamic_cast<Mask*>(c)) {
      n.mask = m;
    } else if (auto* r2 = dynamic_cast<RectMask2D*>(c)) {
      n.rectMask = r2;
    } else if (auto* cv = dynamic_cast<Canvas*>(c)) {
      n.canvas = cv;
    } else if (auto* group = dynamic_cast<CanvasGroup*>(c)) {
      n.groups.push_back(group);
    }
    // Tested apart from the chain above, so a component can be both one of those kinds and a
    // modifier. The two modifier lists run in parallel: the same index gives the interface to call
    // and the component to check for being live.
    if (auto* mod = dynamic_cast<MeshModifier*>(c)) {
      n.modifiers.push_back(mod);
      n.modifierComponents.push_back(c);
    }
  }
  return n;
}

// Root canvases and nested ones with overrideSorting are drawn on their own; other nested canvases
// are built as part of the canvas above them. Equal sorting orders fall back to the instance id,
// so ties come out the same each frame.
std::vector<Canvas*> UiSystem::drawOrder() const {
  std::vector<Canvas*> out;
  for (auto& ref : canvases_) {
    Canvas* c = ref.get();
    if (c && c->isActiveAndEnabled() && (c->overrideSorting || c->isRootCanvas())) out.push_back(c);
  }
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->instanceId() < b->instanceId();
  });
  return out;
}

namespace {

// Gives graphics and canvases a rectangle when they lack one, and returns null for plain objects.
// Adding the component changes the object's component list, so the cached node no longer matches
// and the next NodeOf call rebuilds it.
RectTransform* EnsureRect(UiSystem& ui, SceneObject& o) {
  const UiNode& n = ui.NodeOf(o);
  if (n.rect && !n.rect->destroying()) return n.rect;
  if (n.graphic || n.canvas) return o.AddComponent<RectTransform>();
  return nullptr;
}

// Takes world values and writes just those that differ, so a canvas that stays put does not touch
// its transform each frame.
void SetIfChanged(Transform& t, const Vec3& position, const Quat& rotation, const Vec3& scale) {
  if (t.parent()) {
    Vec3 parentScale = t.parent()->lossyScale();
    // Turns the wanted world scale into a local one: a scale of 2 under a parent scaled by 4
    // becomes 0.5. The floor of 1e-6 keeps a parent scaled to zero from causing a division by
    // zero.
    Vec3 local = scale / glm::max(glm::abs(parentScale), Vec3(1e-6f));
    if (t.position() != position || t.rotation() != rotation) t.SetPositionAndRotation(position, rotation);
    if (t.localScale() != local) t.SetLocalScale(local);
    return;
  }
  if (t.localPosition() != position) t.SetLocalPosition(position);
  if (t.localRotation() != rotation) t.SetLocalRotation(rotation);
  if (t.localScale() != scale) t.SetLocalScale(scale);
}

}  // namespace

// Places the root canvases, then lays out the rectangles below them. Nested canvases are skipped
// in this loop because they are reached as ordinary rectangles of their root.
void UiSystem::LayoutAll() {
  Screen& screen = engine_->Get<Screen>();
  for (size_t i = 0; i < canvases_.size(); ++i) {
    Canvas* c = canvases_[i].get();
    if (!c || !c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
    RectTransform* rt = EnsureRect(*this, c->object());
    Transform& t = c->transform();
    if (c->renderMode == RenderMode::WorldSpace) {
      // A world canvas keeps its own transform and takes its size from sizeDelta. Its scale factor
      // is 1 unless a scaler set to ConstantPixelSize supplies another.
      c->scaleFactor_ = 1;
      if (auto* scaler = c->object().GetComponent<CanvasScaler>(); scaler && scaler->uiScaleMode == ScaleMode::ConstantPixelSize)
        c->scaleFactor_ = scaler->ScaleFor({});
      c->size_ = rt->sizeDelta;
      // The root rectangle is expressed around its pivot: a width of 200 with pivot 0.5 runs from
      // -100 to 100, and with pivot 0 from 0 to 200.
      rt->SetRootRect({-rt->pivot.x * rt->sizeDelta.x, -rt->pivot.y * rt->sizeDelta.y, rt->sizeDelta.x, rt->sizeDelta.y});
    } else {
      Camera* cam = c->camera();
      if (c->renderMode == RenderMode::ScreenSpaceCamera && !cam && !c->warnedNoCamera_) {
        log::Warn("Canvas '", t.Path(), "' has no camera named '", c->cameraName, "'; it is placed as a screen overlay");
        c->warnedNoCamera_ = true;
      }
      // Sizes are held to at least one pixel, so a minimised window cannot give a canvas of height
      // zero, which is divided by below.
      Vec2 pixels{float(std::max(1, screen.width)), float(std::max(1, screen.height))};
      if (cam) pixels = {float(std::max(1, cam->pixelWidth())), float(std::max(1, cam->pixelHeight()))};
      const CanvasScaler* scaler = c->object().GetComponent<CanvasScaler>();
      float scale = scaler && scaler->isActiveAndEnabled() ? scaler->ScaleFor(pixels) : 1;
      // Written as a negation so that NaN is replaced by 1 as well as zero and negative scales.
      if (!(scale > 0)) scale = 1;
      c->scaleFactor_ = scale;
      // The canvas size is in canvas units, not pixels: 1920 by 1080 pixels at scale 2 give 960 by
      // 540. The rectangle fields below are overwritten on each layout, so values set on a screen
      // canvas from elsewhere do not last.
      c->size_ = pixels / scale;
      rt->anchorMin = rt->anchorMax = {0, 0};
      rt->pivot = {0.5f, 0.5f};
      rt->sizeDelta = c->size_;
      rt->anchoredPosition = c->size_ * 0.5f;
      rt->SetRootRect({-c->size_.x * 0.5f, -c->size_.y * 0.5f, c->size_.x, c->size_.y});
      if (cam) {
        Transform& ct = cam->transform();
        // The height the camera sees at the canvas's plane. With a field of view of 90 degrees and
        // a plane distance of 10 it is 2 * 10 * tan(45°) = 20 world units; a canvas 1000 units
        // high is then scaled by 0.02 to fill the view exactly.
        float viewHeight = cam->orthographic ? 2 * cam->orthographicSize
                                             : 2 * c->planeDistance * std::tan(cam->fieldOfView * 0.5f * math::kDeg2Rad);
        float unit = viewHeight / c->size_.y;
        SetIfChanged(t, ct.position() + ct.forward() * c->planeDistance, ct.rotation(), Vec3(unit));
      } else {
        // For an overlay one world unit is one pixel: the canvas sits at the middle of the screen,
        // and its scale turns canvas units back into pixels.
        SetIfChanged(t, Vec3(pixels.x * 0.5f, pixels.y * 0.5f, 0), math::Identity(), Vec3(scale));
      }
    }
    // The flat list of rectangles is kept between frames and collected again when the scene's
    // structure stamp moves. The layout itself still runs each frame over the kept list.
    LayoutList& list = layouts_[c];
    if (list.stamp != c->scene().structureStamp()) {
      list.entries.clear();
      // Entry 0 is the canvas's own rectangle. It was set by SetRootRect above, which is why the
      // layout loop starts at 1.
      list.entries.push_back({rt, -1});
      CollectLayout(t, 0, list);
      list.stamp = c->scene().structureStamp();  // after any rectangle the collection added
    }
    // Parents stand before their children in the list, so a parent's rectangle is already up to
    // date when a child reads it. An entry with parent -1 is laid out against an empty rectangle.
    for (size_t e = 1; e < list.entries.size(); ++e) {
      const LayoutEntry& entry = list.entries[e];
      entry.rect->Layout(entry.parent >= 0 ? list.entries[size_t(entry.parent)].rect->rect() : Rect());
    }
  }
}

// Appends the rectangles below a transform depth first, each with the index of its parent's entry.
// That order is what lets LayoutAll finish in a single forward pass.
void UiSystem::CollectLayout(Transform& parent, int parentEntry, LayoutList& list) {
  for (Transform* child : parent.children()) {
    if (!child->object().activeSelf()) {
      // Laid out when it comes into view; its graphics get their rectangles now, so code that
      // places a widget before showing it finds one.
      std::function<void(Transform&)> ensure = [&](Transform& t) {
        EnsureRect(*this, t.object());
        for (Transform* c : t.children()) ensure(*c);
      };
      ensure(*child);
      continue;
    }
    if (RectTransform* rt = EnsureRect(*this, child->object())) {
      list.entries.push_back({rt, parentEntry});
      CollectLayout(*child, int(list.entries.size()) - 1, list);
    } else {
      // A plain object (a 3D model in the canvas): rectangles below it hang off its origin.
      CollectLayout(*child, -1, list);
    }
  }
}

// ---- Building ----

namespace {

struct ClipVertex {
  Vec3 p;
  Color c;
  Vec2 uv;
};

// Position, colour and texture coordinates move together, so a cut edge keeps its gradient and its
// place in the texture. A t of 0 gives a, 1 gives b.
ClipVertex LerpVertex(const ClipVertex& a, const ClipVertex& b, float t) {
  return {a.p + (b.p - a.p) * t, Lerp(a.c, b.c, t), a.uv + (b.uv - a.uv) * t};
}

// Clips a convex polygon against one side of an axis-aligned line.
void ClipSide(std::vector<ClipVertex>& poly, std::vector<ClipVertex>& tmp, int axis, float bound, bool keepBelow) {
  // Walks the edges in order, keeping each corner that is inside and adding a point where an edge
  // crosses the line. A triangle with one corner outside thus becomes a quad, and one wholly
  // outside leaves poly empty. The result ends up in poly; tmp is only working space.
  tmp.clear();
  auto inside = [&](const ClipVertex& v) { return keepBelow ? v.p[axis] <= bound : v.p[axis] >= bound; };
  for (size_t i = 0; i < poly.size(); ++i) {
    const ClipVertex& a = poly[i];
    const ClipVertex& b = poly[(i + 1) % poly.size()];
    bool ia = inside(a), ib = inside(b);
    if (ia) tmp.push_back(a);
    if (ia != ib) {
      // One end is inside and the other is not, so they differ along this axis and the divisor is
      // not zero. From 2 to 10 with the bound at 4, t is 2 / 8 = 0.25.
      float t = (bound - a.p[axis]) / (b.p[axis] - a.p[axis]);
      tmp.push_back(LerpVertex(a, b, t));
    }
  }
  poly.swap(tmp);
}

}  // namespace

// Builds the batches of one canvas in a single walk, appending each graphic's geometry in drawing
// order. Use a new builder for each run, since the counters and the scratch lists are not reset as
// a whole.
class CanvasBuilder {
 public:
  CanvasBuilder(UiSystem& ui, Canvas& canvas)
      : ui_(ui), canvas_(canvas), frame_(ui.engine_->clock().frameCount()) {}

  // The order matters: the walk fills the batches, DropHidden then shrinks them, and only the
  // final geometry is compared with the previous build.
  void Run() {
    canvas_.batchCount_ = 0;
    canvasInverse_ = canvas_.transform().worldToLocal();
    Canvas* root = canvas_.rootCanvas();
    ctx_.pixelsPerUnit = root->scaleFactor();
    ctx_.canvasSize = root->size();
    // Pixel snapping and covering apply just to a root canvas on the screen. A nested canvas that
    // sorts itself takes its scale and size from the root but gets neither.
    ctx_.pixelSnap = root->renderMode != RenderMode::WorldSpace && root == &canvas_;
    depthTest_ = !root->IsScreenOverlay();
    coverable_ = root == &canvas_ && root->renderMode != RenderMode::WorldSpace;
    State s;
    // Groups on the canvas object and above it are resolved here once. Visit therefore skips the
    // groups of the root object, which would otherwise multiply its alpha twice.
    s.group = CanvasGroup::Resolve(canvas_.object());
    drawn_.clear();
    Visit(canvas_.transform(), s, true);
    DropHidden();
    for (size_t i = 0; i < canvas_.batchCount_; ++i) {
      Canvas::Batch& b = canvas_.batches_[i];
      const Mesh& m = *b.mesh;
      // The last lists hold what the same batch slot contained in the previous build, swapped out
      // in BatchFor. When all of them match, the mesh is not marked changed.
      const bool same = m.positions == b.lastPositions && m.colors == b.lastColors && m.uvs == b.lastUvs &&
                        m.indices == b.lastIndices && m.version() > 1;
      if (!same) b.mesh->MarkChanged();
    }
    ui_.glyphs().Flush();
  }

  // The first two count what was put in a batch, including graphics covered later. The third
  // counts just what DropHidden takes out, not what CoverWhatCameBefore clears.
  int graphics = 0, vertices = 0, hidden = 0;

 private:
  // Passed by value down the tree, so what a mask or group changes reaches its descendants and not
  // its siblings.
  struct State {
    CanvasGroup::State group;
    int stencil = 0;
    bool clip = false;
    Rect clipRect;
  };

  // Draws the object, then its children, then closes its mask, so later siblings end up on top.
  void Visit(Transform& t, State s, bool isRoot) {
    SceneObject& o = t.object();
    if (!o.activeSelf()) return;
    const UiNode& n = ui_.NodeOf(o);
    if (!isRoot && UiSystem::Live(n.canvas) && n.canvas->overrideSorting) return;  // draws itself
    Graphic* graphic = UiSystem::Live(n.graphic) ? n.graphic : nullptr;
    Mask* mask = UiSystem::Live(n.mask) ? n.mask : nullptr;
    RectMask2D* rectMask = UiSystem::Live(n.rectMask) ? n.rectMask : nullptr;
    if (!isRoot)
      for (CanvasGroup* group : n.groups) {
        if (!UiSystem::Live(group)) continue;
        // Alphas multiply down the tree: 0.5 inside 0.5 gives 0.25. A group that ignores its
        // parents starts again from the default state and gives 0.5.
        if (group->ignoreParentGroups) s.group = {};
        s.group.alpha *= group->alpha;
        s.group.interactable = s.group.interactable && group->interactable;
        s.group.blocksRaycasts = s.group.blocksRaycasts && group->blocksRaycasts;
      }
    Mat4 toCanvas = canvasInverse_ * t.localToWorld();
    bool masking = mask && graphic;
    if (graphic) {
      const engine::Material* base = MaterialOf(*graphic);
      const engine::Material* m = base;
      // The stencil value is the number of open masks. A first mask draws where the stencil is 0
      // and raises it to 1, its children draw where it is 1, and the closing draw after them
      // lowers it from 1 to 0. Opening and closing must use the same shape, or marks would be left
      // behind for later graphics.
      if (masking) m = ui_.StencilMaterial(base, s.stencil, StencilOp::IncrementSaturate, mask->showMaskGraphic);
      else if (s.stencil > 0) m = ui_.StencilMaterial(base, s.stencil, StencilOp::Keep, true);
      Emit(*graphic, n, toCanvas, s, m, masking);
    }
    if (masking) ++s.stencil;
    // Handled after the object's own graphic was emitted, so a rectangle mask cuts its descendants
    // and not itself. Nested masks leave only the area they share.
    if (rectMask) {
      if (RectTransform* rt = n.rect) {
        Rect r = CanvasRect(*rt, toCanvas);
        s.clipRect = s.clip ? s.clipRect.Intersect(r) : r;
        s.clip = true;
      }
    }
    for (Transform* child : t.children()) Visit(*child, s, false);
    if (masking) {
      // Takes the mask's stencil mark back off, so what follows is unmasked again.
      Emit(*graphic, n, toCanvas, s, ui_.StencilMaterial(MaterialOf(*graphic), s.stencil, StencilOp::DecrementSaturate, false),
           true);
    }
  }

  const engine::Material* MaterialOf(const Graphic& g) {
    return g.material ? g.material.get() : ui_.defaultMaterial(depthTest_);
  }

  // The enclosing box of the four corners in canvas space. A rotated rectangle mask therefore
  // clips to its upright bounding box.
  static Rect CanvasRect(const RectTransform& rt, const Mat4& toCanvas) {
    auto corners = rt.GetLocalCorners();
    Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (auto& c : corners) {
      Vec2 p = Vec2(toCanvas * Vec4(c, 1));
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    return Rect::MinMax(lo, hi);
  }

  // The batch a graphic joins: the last one if it draws the same way; else an earlier one of
  // the same kind when nothing drawn since overlaps the graphic (so the order on screen holds);
  // else a new one.
  size_t BatchFor(const engine::Material* material, const Texture* texture, const Rect& bounds) {
    auto same = [&](size_t i) {
      const Canvas::Batch& b = canvas_.batches_[i];
      return b.material == material && b.texture == texture;
    };
    size_t n = canvas_.batchCount_;
    // Goes back from the newest batch. With batches A then B, a graphic of kind A may join A if it
    // overlaps nothing in B; if it does overlap, joining A would put it beneath B, so it gets a
    // new batch. Overlap inside the matching batch does not matter, since triangles there keep
    // their order.
    for (size_t i = n; i-- > 0;) {
      if (same(i)) return i;
      bool blocked = false;
      for (const Rect& r : bounds_[i])
        if (r.Overlaps(bounds)) {
          blocked = true;
          break;
        }
      if (blocked) break;
    }
    // Batches outlive the build and batchCount_ tells how many are in use, so meshes and their
    // buffers are reused from frame to frame.
    if (n == canvas_.batches_.size()) {
      Canvas::Batch b;
      b.mesh = std::make_unique<Mesh>();
      b.mesh->dynamic = true;
      canvas_.batches_.push_back(std::move(b));
    }
    if (bounds_.size() <= n) bounds_.resize(n + 1);
    bounds_[n].clear();
    Canvas::Batch& b = canvas_.batches_[n];
    b.material = material;
    b.texture = texture;
    Mesh& m = *b.mesh;
    // Swapping keeps the previous geometry for the comparison in Run and hands its old buffers to
    // the mesh to be filled again, without copying.
    b.lastPositions.swap(m.positions);
    b.lastColors.swap(m.colors);
    b.lastUvs.swap(m.uvs);
    b.lastIndices.swap(m.indices);
    m.positions.clear();
    m.colors.clear();
    m.uvs.clear();
    m.normals.clear();
    m.indices.clear();
    canvas_.batchCount_ = n + 1;
    return n;
  }

  // A masking draw marks the stencil (`marksStencil`): it is drawn even where it shows nothing.
  void Emit(Graphic& g, const UiNode& n, const Mat4& toCanvas, const State& s, const engine::Material* material,
            bool marksStencil) {
    // Takes one graphic from its own mesh to a batch: populate, modify, place and tint, clip, drop
    // if invisible, cover what lies beneath, append. The helper is shared by the whole system, so
    // its content is valid only until the next Emit.
    if (!material) return;
    VertexHelper& vh = ui_.scratch_;
    vh.Clear();
    ctx_.localToCanvas = toCanvas;
    g.PopulateMesh(vh, ctx_);
    for (size_t i = 0; i < n.modifiers.size(); ++i)
      if (UiSystem::Live(n.modifierComponents[i])) n.modifiers[i]->ModifyMesh(vh);
    if (vh.indices.empty()) return;
    // Affine: the vertices' w stays 1.
    const Vec3 c0(toCanvas[0]), c1(toCanvas[1]), c2(toCanvas[2]), c3(toCanvas[3]);
    auto place = [&](const Vec3& p) { return c0 * p.x + c1 * p.y + c2 * p.z + c3; };
    Color tint = g.tint;
    tint.a *= s.group.alpha;
    // Staged in canvas space (cut by a RectMask2D when inside one), then put in a batch.
    staged_.clear();
    stagedIndices_.clear();
    auto tinted = [&](const Color& c) { return Color{c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a}; };
    if (!s.clip) {
      for (const UiVertex& v : vh.vertices) staged_.push_back({place(v.position), tinted(v.color), v.uv});
      stagedIndices_ = vh.indices;
    } else {
      const Rect& r = s.clipRect;
      // Each triangle is clipped by itself, and one with all corners inside skips the cutting.
      // Corners are not shared between triangles here, so a quad that needs no cut is staged as
      // six vertices instead of four.
      for (size_t i = 0; i + 2 < vh.indices.size(); i += 3) {
        poly_.clear();
        bool allInside = true;
        for (int k = 0; k < 3; ++k) {
          const UiVertex& v = vh.vertices[vh.indices[i + size_t(k)]];
          Vec3 p = place(v.position);
          allInside = allInside && r.Contains({p.x, p.y});
          poly_.push_back({p, tinted(v.color), v.uv});
        }
        if (!allInside) {
          ClipSide(poly_, tmp_, 0, r.xMin(), false);
          if (!poly_.empty()) ClipSide(poly_, tmp_, 0, r.xMax(), true);
          if (!poly_.empty()) ClipSide(poly_, tmp_, 1, r.yMin(), false);
          if (!poly_.empty()) ClipSide(poly_, tmp_, 1, r.yMax(), true);
        }
        if (poly_.size() < 3) continue;
        uint32_t base = uint32_t(staged_.size());
        staged_.insert(staged_.end(), poly_.begin(), poly_.end());
        // A clipped triangle is still convex, so a fan from its first corner fills it: five
        // corners give the triangles 0 1 2, 0 2 3 and 0 3 4.
        for (uint32_t k = 1; k + 1 < poly_.size(); ++k) stagedIndices_.insert(stagedIndices_.end(), {base, base + k, base + k + 1});
      }
      if (stagedIndices_.empty()) return;
    }
    // Wholly transparent: nothing to draw (it still takes hits, which do not read batches).
    if (!marksStencil && std::all_of(staged_.begin(), staged_.end(), [](const ClipVertex& v) { return v.c.a <= 0; }))
      return;
    Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (const ClipVertex& v : staged_) {
      lo = glm::min(lo, Vec2(v.p));
      hi = glm::max(hi, Vec2(v.p));
    }
    Rect bounds = Rect::MinMax(lo, hi);
    // Wholly off the screen, in the canvas's plane: nothing to draw.
    if (!marksStencil && Outside(bounds) &&
        std::all_of(staged_.begin(), staged_.end(), [](const ClipVertex& v) { return std::abs(v.p.z) < 1e-3f; }))
      return;
    const Texture* texture = g.mainTexture();
    if (!texture) texture = ui_.whiteTexture();
    // Only a plain graphic can be relied on to hide what is under it: masks, clipping, a material
    // of its own or texels that are not opaque rule it out. This runs before the graphic joins a
    // batch and drawn_, so it cannot hide itself.
    if (!marksStencil && s.stencil == 0 && !s.clip && !g.material && g.OpaqueTexels() && OpaqueRect(bounds)) {
      if (CoversScreen(bounds)) CoverWhatCameBefore();
      else {
        CoverRows(bounds);
        Hide(bounds);
      }
    }
    texture->MarkShown(frame_);
    size_t index = BatchFor(material, texture, bounds);
    bounds_[index].push_back(bounds);
    Mesh& m = *canvas_.batches_[index].mesh;
    // The sizes are read before the geometry is appended, so they are the starts of this graphic's
    // spans. DropHidden depends on these spans lying in the batch in the order they were recorded.
    drawn_.push_back({index, m.positions.size(), staged_.size(), m.indices.size(), stagedIndices_.size(), bounds,
                      marksStencil, false});
    uint32_t base = uint32_t(m.positions.size());
    for (const ClipVertex& v : staged_) {
      m.positions.push_back(v.p);
      m.colors.push_back(v.c);
      m.uvs.push_back(v.uv);
    }
    for (uint32_t i : stagedIndices_) m.indices.push_back(base + i);
    ++graphics;
    vertices += int(staged_.size());
  }

  // The whole of a screen canvas (null: not one).
  const Rect* ScreenCanvasRect() const {
    if (!coverable_) return nullptr;
    const RectTransform* rt = canvas_.object().GetComponent<RectTransform>();
    return rt && rt->rect().width > 0 && rt->rect().height > 0 ? &rt->rect() : nullptr;
  }

  // An opaque plain rectangle over the whole of a screen canvas.
  bool CoversScreen(const Rect& bounds) const {
    const Rect* whole = ScreenCanvasRect();
    const float e = 0.01f;
    return whole && bounds.xMin() <= whole->xMin() + e && bounds.yMin() <= whole->yMin() + e &&
           bounds.xMax() >= whole->xMax() - e && bounds.yMax() >= whole->yMax() - e;
  }

  // An opaque plain rectangle across the whole width of a screen canvas, along its bottom or its
  // top edge: the screen cameras drawn before leave those rows alone (whole rows only).
  void CoverRows(const Rect& bounds) {
    const Rect* whole = ScreenCanvasRect();
    const float e = 0.01f;
    if (!whole || bounds.xMin() > whole->xMin() + e || bounds.xMax() < whole->xMax() - e) return;
    auto* rs = ui_.engine_->Find<RenderSystem>();
    if (!rs) return;
    // Screen rows per canvas unit. With a screen 1080 high and a canvas 540 high this is 2, so a
    // bar 50 units high along the bottom covers 100 rows. Rounding down leaves a partly covered
    // row to the cameras, and the small term keeps 99.999 from becoming 99.
    const float rows = float(ui_.engine_->Get<Screen>().height) / whole->height;
    const int bottom = bounds.yMin() <= whole->yMin() + e ? int(std::floor((bounds.yMax() - whole->yMin()) * rows + e)) : 0;
    const int top = bounds.yMax() >= whole->yMax() - e ? int(std::floor((whole->yMax() - bounds.yMin()) * rows + e)) : 0;
    if (bottom > 0 || top > 0) rs->CoverScreenRows(canvas_.IsScreenOverlay() ? nullptr : canvas_.camera(), bottom, top);
  }

  // Staged geometry that is one quad on the bounds' corners, every vertex opaque.
  bool OpaqueRect(const Rect& bounds) const {
    if (staged_.size() != 4 || stagedIndices_.size() != 6) return false;
    const float e = 0.01f;
    int corners = 0;
    for (const ClipVertex& v : staged_) {
      if (v.c.a < 1) return false;
      const bool atX = std::abs(v.p.x - bounds.xMin()) < e || std::abs(v.p.x - bounds.xMax()) < e;
      const bool atY = std::abs(v.p.y - bounds.yMin()) < e || std::abs(v.p.y - bounds.yMax()) < e;
      if (!atX || !atY) return false;
      // Sets one bit per corner, 1, 2, 4 or 8, by the side of the centre the vertex lies on; the
      // upper right one gives 1 << 3 = 8. Only four different corners add up to 15, so a quad with
      // two vertices on one corner is refused.
      corners |= 1 << ((v.p.x > bounds.center().x ? 1 : 0) + (v.p.y > bounds.center().y ? 2 : 0));
    }
    return corners == 15;
  }

  // Wholly outside a screen canvas.
  bool Outside(const Rect& bounds) const {
    const Rect* whole = ScreenCanvasRect();
    return whole && (bounds.xMax() <= whole->xMin() || bounds.xMin() >= whole->xMax() ||
                     bounds.yMax() <= whole->yMin() || bounds.yMin() >= whole->yMax());
  }

  // What this canvas drew so far wholly inside an opaque plain rectangle is hidden by it (a mask's
  // stencil mark stays: what follows reads it).
  void Hide(const Rect& opaque) {
    // Graphics are only flagged here, because moving geometry during the walk would upset the
    // recorded spans. Their bounds stay in bounds_, so they still count as overlaps when later
    // graphics look for a batch.
    const float e = 0.01f;
    for (Drawn& d : drawn_)
      if (!d.marksStencil && d.bounds.xMin() >= opaque.xMin() - e && d.bounds.yMin() >= opaque.yMin() - e &&
          d.bounds.xMax() <= opaque.xMax() + e && d.bounds.yMax() <= opaque.yMax() + e)
        d.hidden = true;
  }

  // Takes the hidden graphics out of their batches.
  void DropHidden() {
    if (std::none_of(drawn_.begin(), drawn_.end(), [](const Drawn& d) { return d.hidden; })) return;
    struct Kept {
      size_t vertices = 0, indices = 0;
    };
    // Where the next kept graphic goes in each batch. With three quads and the middle one hidden,
    // the third moves from vertex 8 to 4 and its index 9 becomes 9 - 8 + 4 = 5.
    std::vector<Kept> kept(canvas_.batchCount_);
    for (const Drawn& d : drawn_) {
      if (d.hidden) {
        ++hidden;
        continue;
      }
      Mesh& m = *canvas_.batches_[d.batch].mesh;
      Kept& k = kept[d.batch];
      // Earlier entries only ever move down, so copying in order is safe.
      for (size_t v = 0; v < d.vertexCount; ++v) {
        m.positions[k.vertices + v] = m.positions[d.firstVertex + v];
        m.colors[k.vertices + v] = m.colors[d.firstVertex + v];
        m.uvs[k.vertices + v] = m.uvs[d.firstVertex + v];
      }
      for (size_t i = 0; i < d.indexCount; ++i)
        m.indices[k.indices + i] = m.indices[d.firstIndex + i] - uint32_t(d.firstVertex) + uint32_t(k.vertices);
      k.vertices += d.vertexCount;
      k.indices += d.indexCount;
    }
    // Cuts off the tail left by the move. A batch whose graphics were all hidden ends up empty but
    // still counts in batchCount_.
    for (size_t i = 0; i < canvas_.batchCount_; ++i) {
      Mesh& m = *canvas_.batches_[i].mesh;
      m.positions.resize(kept[i].vertices);
      m.colors.resize(kept[i].vertices);
      m.uvs.resize(kept[i].vertices);
      m.indices.resize(kept[i].indices);
    }
  }

  // What this canvas drew so far and the screen cameras before it are hidden.
  void CoverWhatCameBefore() {
    // The batches stay in place, emptied, so later graphics of the same kind can still join them;
    // with their bounds cleared they block nothing. Mask marks may go too, since at stencil 0 the
    // masks drawn so far have been closed again.
    for (size_t i = 0; i < canvas_.batchCount_; ++i) {
      Mesh& m = *canvas_.batches_[i].mesh;
      m.positions.clear();
      m.colors.clear();
      m.uvs.clear();
      m.indices.clear();
      bounds_[i].clear();
    }
    drawn_.clear();
    if (auto* rs = ui_.engine_->Find<RenderSystem>()) rs->CoverScreen(canvas_.IsScreenOverlay() ? nullptr : canvas_.camera());
  }

  UiSystem& ui_;
  Canvas& canvas_;
  uint64_t frame_;
  Mat4 canvasInverse_{1.0f};
  MeshContext ctx_;
  bool depthTest_ = true;
  bool coverable_ = false;  // a root canvas on the screen
  std::vector<ClipVertex> poly_, tmp_, staged_;
  std::vector<uint32_t> stagedIndices_;
  std::vector<std::vector<Rect>> bounds_;  // per batch: what each graphic in it covers
  // Each graphic put in a batch, in the order built: its batch, its vertices and indices there,
  // its bounds.
  struct Drawn {
    size_t batch, firstVertex, vertexCount, firstIndex, indexCount;
    Rect bounds;
    bool marksStencil, hidden;
  };
  std::vector<Drawn> drawn_;
};

// Builds one canvas and adds its counts to the frame's statistics. When a second try is needed,
// its counts replace those of the first, so nothing is counted twice.
void UiSystem::Build(Canvas& canvas) {
  uint64_t generation = glyphs_.generation();
  CanvasBuilder b(*this, canvas);
  b.Run();
  int graphics = b.graphics, vertices = b.vertices, hidden = b.hidden;
  // The glyph atlas started afresh while building: earlier glyphs point at nothing now.
  if (glyphs_.generation() != generation) {
    CanvasBuilder again(*this, canvas);
    again.Run();
    // Compared with the first try, not with what the GPU holds: send every batch.
    for (size_t i = 0; i < canvas.batchCount_; ++i) canvas.batches_[i].mesh->MarkChanged();
    graphics = again.graphics;
    vertices = again.vertices;
    hidden = again.hidden;
  }
  canvas.builtFrame_ = engine_->clock().frameCount();
  stats_.graphics += graphics;
  stats_.vertices += vertices;
  stats_.hidden += hidden;
  stats_.batches += int(canvas.batchCount_);
}

// Layout must come before building, which reads the rectangles. The statistics are reset before
// the early return, so a frame that draws nothing reports zeros.
void UiSystem::BuildAll() {
  // Forget objects that went away now and then (entries are rebuilt on demand).
  uint64_t frame = engine_->clock().frameCount();
  // The cache is emptied when it holds more than 4096 objects or 600 frames after the last time.
  // This happens before layout and building, while neither is holding a node from it.
  if (nodes_.size() > 4096 || frame >= prunedFrame_ + 600) {
    nodes_.clear();
    prunedFrame_ = frame;
  }
  Listed<CanvasGroup>::Compact();
  LayoutAll();
  stats_ = {};
  // Nothing is drawn: layout (which hit tests read) is all the interface needs.
  if (auto* rs = engine_->Find<RenderSystem>(); rs && !rs->drawing()) return;
  auto order = drawOrder();
  for (size_t i = 0; i < order.size(); ++i) {
    order[i]->drawRank_ = int(i);
    Build(*order[i]);
  }
  stats_.canvases = int(order.size());
}

// ---- Hit testing ----

namespace {

// Collects the graphics of one canvas under a screen point. Its walk has to follow
// CanvasBuilder::Visit, because Raycast takes the reversed order of visits as the order from top
// to bottom.
class HitCollector {
 public:
  HitCollector(UiSystem& ui, Canvas& canvas, Vec2 screen, std::vector<RaycastResult>& out)
      : ui_(ui), canvas_(canvas), screen_(screen), out_(out), camera_(canvas.camera()) {
    ray_ = RectTransformUtility::ScreenPointToRay(camera_, screen);
  }

  void Run() {
    clips_.clear();
    Visit(canvas_.transform(), CanvasGroup::Resolve(canvas_.object()), true);
  }

 private:
  void Visit(Transform& t, CanvasGroup::State group, bool isRoot) {
    SceneObject& o = t.object();
    if (!o.activeSelf()) return;
    const UiNode& n = ui_.NodeOf(o);
    if (!isRoot && UiSystem::Live(n.canvas) && n.canvas->overrideSorting) return;
    Graphic* graphic = UiSystem::Live(n.graphic) ? n.graphic : nullptr;
    // For hits both kinds of mask count as rectangles: a Mask limits its children to its
    // rectangle, not to the shape of its sprite. A Mask without a live graphic does nothing, as in
    // drawing.
    bool clips = UiSystem::Live(n.rectMask) || (UiSystem::Live(n.mask) && graphic);
    if (!isRoot)
      for (CanvasGroup* cg : n.groups) {
        if (!UiSystem::Live(cg)) continue;
        if (cg->ignoreParentGroups) group = {};
        // Only blocksRaycasts is combined, as it is all the test reads. A group faded to alpha 0
        // therefore still takes hits unless it stops blocking them.
        group.blocksRaycasts = group.blocksRaycasts && cg->blocksRaycasts;
      }
    RectTransform* rt = n.rect;
    if (graphic && rt) {
      // Counted for each graphic with a rectangle, whether or not it takes hits, so depth reflects
      // its place in the drawing walk.
      ++depth_;
      if (graphic->raycastTarget && group.blocksRaycasts) Test(*graphic, *rt);
    }
    bool pushed = clips && rt;
    // Pushed after the object's own test, so a mask limits its descendants and not itself. The
    // matching pop keeps it from reaching siblings.
    if (pushed) clips_.push_back(rt);
    for (Transform* child : t.children()) Visit(*child, group, false);
    if (pushed) clips_.pop_back();
  }

  // Cheap checks come first: the point must meet the rectangle's plane, lie inside the rectangle
  // and be accepted by the graphic. Then it must also lie inside each enclosing mask, tested in
  // that mask's own plane so rotated masks work.
  void Test(Graphic& g, RectTransform& rt) {
    Vec3 world;
    if (!RectTransformUtility::ScreenPointToWorldPointInRectangle(rt, screen_, camera_, world)) return;
    Vec3 l = rt.transform().InverseTransformPoint(world);
    Vec2 local{l.x, l.y};
    if (!rt.rect().Contains(local) || !g.IsRaycastLocationValid(local)) return;
    for (RectTransform* clip : clips_)
      if (!RectTransformUtility::RectangleContainsScreenPoint(*clip, screen_, camera_)) return;
    RaycastResult r;
    r.object = &g.object();
    r.target = static_cast<Component*>(&g);
    r.worldPosition = world;
    r.worldNormal = -(rt.transform().rotation() * math::kForward);
    r.distance = glm::length(world - ray_.origin);
    r.screenPosition = screen_;
    r.isUi = true;
    r.sortingOrder = canvas_.sortingOrder;
    r.depth = depth_;
    out_.push_back(r);
  }

  UiSystem& ui_;
  Canvas& canvas_;
  Vec2 screen_;
  std::vector<RaycastResult>& out_;
  Camera* camera_;
  Ray ray_;
  std::vector<RectTransform*> clips_;
  int depth_ = 0;
};

}  // namespace

// Returns the hits of all drawn canvases, topmost first. It does not lay anything out, so it sees
// the rectangles as the last layout left them.
std::vector<RaycastResult> UiSystem::Raycast(Vec2 screen) {
  std::vector<RaycastResult> hits;
  for (Canvas* c : drawOrder()) HitCollector(*this, *c, screen, hits).Run();
  // Collected in drawing order; the last drawn is on top.
  std::reverse(hits.begin(), hits.end());
  return hits;
}

// ---- Materials ----

const Material* UiSystem::defaultMaterial(bool depthTest) {
  // One material is kept for each depth setting, so graphics without their own material share a
  // pointer and can share a batch. Depth is not written, because overlapping graphics in one plane
  // are ordered by when they are drawn.
  std::shared_ptr<engine::Material>& slot = depthTest ? default_ : overlay_;
  if (!slot) {
    std::shared_ptr<Shader> shader;
    if (auto* rs = engine_->Find<RenderSystem>()) shader = rs->GetShader(BuiltinShader::UI);
    slot = std::make_shared<engine::Material>(shader);
    RenderState st = shader ? shader->state : RenderState{};
    st.blend = BlendMode::Alpha;
    st.depthTest = depthTest;
    st.depthWrite = false;
    st.depthCompare = CompareFunction::LessEqual;
    st.cull = CullMode::Off;
    slot->SetState(st);
    slot->SetRenderQueue(RenderQueue::Transparent);
  }
  return slot.get();
}

// Makes a copy of a material that draws only where the stencil equals ref and then applies pass to
// it. Copies are cached by all four arguments: asking again returns the same pointer, which
// BatchFor needs to join graphics under the same mask.
const Material* UiSystem::StencilMaterial(const Material* base, int ref, StencilOp pass, bool colorWrite) {
  auto key = std::make_tuple(base, ref, int(pass), colorWrite);
  auto it = stencil_.find(key);
  if (it != stencil_.end()) return it->second.get();
  auto m = std::make_unique<engine::Material>(*base);
  RenderState st = base->state();
  st.stencil = true;
  st.stencilRef = ref;
  st.stencilCompare = CompareFunction::Equal;
  st.stencilPass = pass;
  st.stencilFail = StencilOp::Keep;
  st.stencilDepthFail = StencilOp::Keep;
  st.colorWrite = colorWrite;
  m->SetState(st);
  // The mask's own passes mark the stencil only where its sprite is not transparent.
  if (pass != StencilOp::Keep) m->SetFloat("_AlphaClip", 0.01f);
  return stencil_.emplace(key, std::move(m)).first->second.get();
}

// Stands in for graphics that have no texture, so that they all share one and can be batched
// together. Without a render system to supply it, a single white pixel is made here.
const Texture* UiSystem::whiteTexture() {
  if (!white_) {
    if (auto* rs = engine_->Find<RenderSystem>()) white_ = rs->BuiltinTexture("white");
    if (!white_) white_ = std::make_shared<Texture>(1, 1, Color::White());
  }
  return white_.get();
}

}  // namespace engine
