#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>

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

void UiSystem::Register(Canvas& canvas) {
  for (auto& c : canvases_)
    if (c.get() == &canvas) return;
  canvases_.emplace_back(&canvas);
}

void UiSystem::Unregister(Canvas& canvas) {
  canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(),
                                 [&](const Ref<Canvas>& c) { return !c || c.get() == &canvas; }),
                  canvases_.end());
}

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

RectTransform* EnsureRect(SceneObject& o) {
  RectTransform* rt = o.GetComponent<RectTransform>();
  if (!rt && (o.GetComponent<Graphic>() || o.GetComponent<Canvas>())) rt = o.AddComponent<RectTransform>();
  return rt;
}

void LayoutChildren(Transform& parent, const Rect& parentRect) {
  for (Transform* child : parent.children()) {
    RectTransform* rt = EnsureRect(child->object());
    if (rt) {
      rt->Layout(parentRect);
      LayoutChildren(*child, rt->rect());
    } else {
      // A plain object (a 3D model in the canvas): rectangles below it hang off its origin.
      LayoutChildren(*child, Rect());
    }
  }
}

void SetIfChanged(Transform& t, const Vec3& position, const Quat& rotation, const Vec3& scale) {
  if (t.parent()) {
    Vec3 parentScale = t.parent()->lossyScale();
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

void UiSystem::LayoutAll() {
  Screen& screen = engine_->Get<Screen>();
  for (size_t i = 0; i < canvases_.size(); ++i) {
    Canvas* c = canvases_[i].get();
    if (!c || !c->isActiveAndEnabled() || !c->isRootCanvas()) continue;
    RectTransform* rt = EnsureRect(c->object());
    Transform& t = c->transform();
    if (c->renderMode == RenderMode::WorldSpace) {
      c->scaleFactor_ = 1;
      if (auto* scaler = c->object().GetComponent<CanvasScaler>(); scaler && scaler->uiScaleMode == ScaleMode::ConstantPixelSize)
        c->scaleFactor_ = scaler->ScaleFor({});
      c->size_ = rt->sizeDelta;
      rt->SetRootRect({-rt->pivot.x * rt->sizeDelta.x, -rt->pivot.y * rt->sizeDelta.y, rt->sizeDelta.x, rt->sizeDelta.y});
    } else {
      Camera* cam = c->camera();
      if (c->renderMode == RenderMode::ScreenSpaceCamera && !cam && !c->warnedNoCamera_) {
        log::Warn("Canvas '", t.Path(), "' has no camera named '", c->cameraName, "'; it is placed as a screen overlay");
        c->warnedNoCamera_ = true;
      }
      Vec2 pixels{float(std::max(1, screen.width)), float(std::max(1, screen.height))};
      if (cam) pixels = {float(std::max(1, cam->pixelWidth())), float(std::max(1, cam->pixelHeight()))};
      const CanvasScaler* scaler = c->object().GetComponent<CanvasScaler>();
      float scale = scaler && scaler->isActiveAndEnabled() ? scaler->ScaleFor(pixels) : 1;
      if (!(scale > 0)) scale = 1;
      c->scaleFactor_ = scale;
      c->size_ = pixels / scale;
      rt->anchorMin = rt->anchorMax = {0, 0};
      rt->pivot = {0.5f, 0.5f};
      rt->sizeDelta = c->size_;
      rt->anchoredPosition = c->size_ * 0.5f;
      rt->SetRootRect({-c->size_.x * 0.5f, -c->size_.y * 0.5f, c->size_.x, c->size_.y});
      if (cam) {
        Transform& ct = cam->transform();
        float viewHeight = cam->orthographic ? 2 * cam->orthographicSize
                                             : 2 * c->planeDistance * std::tan(cam->fieldOfView * 0.5f * math::kDeg2Rad);
        float unit = viewHeight / c->size_.y;
        SetIfChanged(t, ct.position() + ct.forward() * c->planeDistance, ct.rotation(), Vec3(unit));
      } else {
        SetIfChanged(t, Vec3(pixels.x * 0.5f, pixels.y * 0.5f, 0), math::Identity(), Vec3(scale));
      }
    }
    LayoutChildren(t, rt->rect());
  }
}

// ---- Building ----

namespace {

struct ClipVertex {
  Vec3 p;
  Color c;
  Vec2 uv;
};

ClipVertex LerpVertex(const ClipVertex& a, const ClipVertex& b, float t) {
  return {a.p + (b.p - a.p) * t, Lerp(a.c, b.c, t), a.uv + (b.uv - a.uv) * t};
}

// Clips a convex polygon against one side of an axis-aligned line.
void ClipSide(std::vector<ClipVertex>& poly, std::vector<ClipVertex>& tmp, int axis, float bound, bool keepBelow) {
  tmp.clear();
  auto inside = [&](const ClipVertex& v) { return keepBelow ? v.p[axis] <= bound : v.p[axis] >= bound; };
  for (size_t i = 0; i < poly.size(); ++i) {
    const ClipVertex& a = poly[i];
    const ClipVertex& b = poly[(i + 1) % poly.size()];
    bool ia = inside(a), ib = inside(b);
    if (ia) tmp.push_back(a);
    if (ia != ib) {
      float t = (bound - a.p[axis]) / (b.p[axis] - a.p[axis]);
      tmp.push_back(LerpVertex(a, b, t));
    }
  }
  poly.swap(tmp);
}

}  // namespace

class CanvasBuilder {
 public:
  CanvasBuilder(UiSystem& ui, Canvas& canvas) : ui_(ui), canvas_(canvas) {}

  void Run() {
    canvas_.batchCount_ = 0;
    current_ = nullptr;
    canvasInverse_ = canvas_.transform().worldToLocal();
    Canvas* root = canvas_.rootCanvas();
    ctx_.pixelsPerUnit = root->scaleFactor();
    ctx_.canvasSize = root->size();
    ctx_.pixelSnap = root->renderMode != RenderMode::WorldSpace && root == &canvas_;
    State s;
    s.group = CanvasGroup::Resolve(canvas_.object());
    Visit(canvas_.transform(), s, true);
    for (size_t i = 0; i < canvas_.batchCount_; ++i) canvas_.batches_[i].mesh->MarkChanged();
    ui_.glyphs().Flush();
  }

  int graphics = 0, vertices = 0;

 private:
  struct State {
    CanvasGroup::State group;
    int stencil = 0;
    bool clip = false;
    Rect clipRect;
  };

  void Visit(Transform& t, State s, bool isRoot) {
    SceneObject& o = t.object();
    if (!o.activeSelf()) return;
    Graphic* graphic = nullptr;
    Mask* mask = nullptr;
    RectMask2D* rectMask = nullptr;
    for (auto& comp : o.components()) {
      Component* c = comp.get();
      if (!c->isActiveAndEnabled()) continue;
      if (!isRoot)
        if (auto* nested = dynamic_cast<Canvas*>(c); nested && nested->overrideSorting) return;  // draws itself
      if (auto* g = dynamic_cast<Graphic*>(c); g && !graphic) graphic = g;
      else if (auto* m = dynamic_cast<Mask*>(c)) mask = m;
      else if (auto* r = dynamic_cast<RectMask2D*>(c)) rectMask = r;
      else if (auto* group = dynamic_cast<CanvasGroup*>(c); group && !isRoot) {
        if (group->ignoreParentGroups) s.group = {};
        s.group.alpha *= group->alpha;
        s.group.interactable = s.group.interactable && group->interactable;
        s.group.blocksRaycasts = s.group.blocksRaycasts && group->blocksRaycasts;
      }
    }
    Mat4 toCanvas = canvasInverse_ * t.localToWorld();
    bool masking = mask && graphic;
    if (graphic) {
      const engine::Material* base = MaterialOf(*graphic);
      const engine::Material* m = base;
      if (masking) m = ui_.StencilMaterial(base, s.stencil, StencilOp::IncrementSaturate, mask->showMaskGraphic);
      else if (s.stencil > 0) m = ui_.StencilMaterial(base, s.stencil, StencilOp::Keep, true);
      Emit(*graphic, toCanvas, s, m);
    }
    if (masking) ++s.stencil;
    if (rectMask) {
      if (RectTransform* rt = o.GetComponent<RectTransform>()) {
        Rect r = CanvasRect(*rt, toCanvas);
        s.clipRect = s.clip ? s.clipRect.Intersect(r) : r;
        s.clip = true;
      }
    }
    for (Transform* child : t.children()) Visit(*child, s, false);
    if (masking) {
      // Takes the mask's stencil mark back off, so what follows is unmasked again.
      Emit(*graphic, toCanvas, s, ui_.StencilMaterial(MaterialOf(*graphic), s.stencil, StencilOp::DecrementSaturate, false));
    }
  }

  const engine::Material* MaterialOf(const Graphic& g) {
    return g.material ? g.material.get() : ui_.defaultMaterial();
  }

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

  Canvas::Batch& BatchFor(const engine::Material* material, const Texture* texture) {
    if (current_ && current_->material == material && current_->texture == texture) return *current_;
    if (canvas_.batchCount_ == canvas_.batches_.size()) {
      Canvas::Batch b;
      b.mesh = std::make_unique<Mesh>();
      b.mesh->dynamic = true;
      canvas_.batches_.push_back(std::move(b));
    }
    Canvas::Batch& b = canvas_.batches_[canvas_.batchCount_++];
    b.material = material;
    b.texture = texture;
    Mesh& m = *b.mesh;
    m.positions.clear();
    m.colors.clear();
    m.uvs.clear();
    m.normals.clear();
    m.indices.clear();
    current_ = &b;
    return b;
  }

  void Emit(Graphic& g, const Mat4& toCanvas, const State& s, const engine::Material* material) {
    if (!material) return;
    VertexHelper& vh = ui_.scratch_;
    vh.Clear();
    ctx_.localToCanvas = toCanvas;
    g.PopulateMesh(vh, ctx_);
    for (auto& comp : g.object().components())
      if (auto* mod = dynamic_cast<MeshModifier*>(comp.get()); mod && comp->isActiveAndEnabled()) mod->ModifyMesh(vh);
    if (vh.indices.empty()) return;
    ++graphics;
    const Texture* texture = g.mainTexture();
    if (!texture) texture = ui_.whiteTexture();
    Canvas::Batch& b = BatchFor(material, texture);
    Mesh& m = *b.mesh;
    Color tint = g.tint;
    tint.a *= s.group.alpha;
    auto put = [&](const Vec3& p, const Color& c, const Vec2& uv) {
      m.positions.push_back(p);
      m.colors.push_back(c);
      m.uvs.push_back(uv);
    };
    if (!s.clip) {
      uint32_t base = uint32_t(m.positions.size());
      for (const UiVertex& v : vh.vertices)
        put(Vec3(toCanvas * Vec4(v.position, 1)),
            {v.color.r * tint.r, v.color.g * tint.g, v.color.b * tint.b, v.color.a * tint.a}, v.uv);
      for (uint32_t i : vh.indices) m.indices.push_back(base + i);
      vertices += int(vh.vertices.size());
      return;
    }
    // Clipped by a RectMask2D: every triangle is cut to the clip rectangle.
    const Rect& r = s.clipRect;
    for (size_t i = 0; i + 2 < vh.indices.size(); i += 3) {
      poly_.clear();
      bool allInside = true;
      for (int k = 0; k < 3; ++k) {
        const UiVertex& v = vh.vertices[vh.indices[i + size_t(k)]];
        Vec3 p = Vec3(toCanvas * Vec4(v.position, 1));
        allInside = allInside && r.Contains({p.x, p.y});
        poly_.push_back({p, {v.color.r * tint.r, v.color.g * tint.g, v.color.b * tint.b, v.color.a * tint.a}, v.uv});
      }
      if (!allInside) {
        ClipSide(poly_, tmp_, 0, r.xMin(), false);
        if (!poly_.empty()) ClipSide(poly_, tmp_, 0, r.xMax(), true);
        if (!poly_.empty()) ClipSide(poly_, tmp_, 1, r.yMin(), false);
        if (!poly_.empty()) ClipSide(poly_, tmp_, 1, r.yMax(), true);
      }
      if (poly_.size() < 3) continue;
      uint32_t base = uint32_t(m.positions.size());
      for (auto& v : poly_) put(v.p, v.c, v.uv);
      for (uint32_t k = 1; k + 1 < poly_.size(); ++k) m.indices.insert(m.indices.end(), {base, base + k, base + k + 1});
      vertices += int(poly_.size());
    }
  }

  UiSystem& ui_;
  Canvas& canvas_;
  Canvas::Batch* current_ = nullptr;
  Mat4 canvasInverse_{1.0f};
  MeshContext ctx_;
  std::vector<ClipVertex> poly_, tmp_;
};

void UiSystem::Build(Canvas& canvas) {
  uint64_t generation = glyphs_.generation();
  CanvasBuilder b(*this, canvas);
  b.Run();
  int graphics = b.graphics, vertices = b.vertices;
  // The glyph atlas started afresh while building: earlier glyphs point at nothing now.
  if (glyphs_.generation() != generation) {
    CanvasBuilder again(*this, canvas);
    again.Run();
    graphics = again.graphics;
    vertices = again.vertices;
  }
  canvas.builtFrame_ = engine_->clock().frameCount();
  stats_.graphics += graphics;
  stats_.vertices += vertices;
  stats_.batches += int(canvas.batchCount_);
}

void UiSystem::BuildAll() {
  LayoutAll();
  stats_ = {};
  auto order = drawOrder();
  for (size_t i = 0; i < order.size(); ++i) {
    order[i]->drawRank_ = int(i);
    Build(*order[i]);
  }
  stats_.canvases = int(order.size());
}

// ---- Hit testing ----

namespace {

class HitCollector {
 public:
  HitCollector(Canvas& canvas, Vec2 screen, std::vector<RaycastResult>& out)
      : canvas_(canvas), screen_(screen), out_(out), camera_(canvas.camera()) {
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
    Graphic* graphic = nullptr;
    bool clips = false;
    for (auto& comp : o.components()) {
      Component* c = comp.get();
      if (!c->isActiveAndEnabled()) continue;
      if (!isRoot)
        if (auto* nested = dynamic_cast<Canvas*>(c); nested && nested->overrideSorting) return;
      if (auto* g = dynamic_cast<Graphic*>(c); g && !graphic) graphic = g;
      else if (dynamic_cast<Mask*>(c) || dynamic_cast<RectMask2D*>(c)) clips = true;
      else if (auto* cg = dynamic_cast<CanvasGroup*>(c); cg && !isRoot) {
        if (cg->ignoreParentGroups) group = {};
        group.blocksRaycasts = group.blocksRaycasts && cg->blocksRaycasts;
      }
    }
    RectTransform* rt = o.GetComponent<RectTransform>();
    if (graphic && rt) {
      ++depth_;
      if (graphic->raycastTarget && group.blocksRaycasts) Test(*graphic, *rt);
    }
    bool pushed = clips && rt;
    if (pushed) clips_.push_back(rt);
    for (Transform* child : t.children()) Visit(*child, group, false);
    if (pushed) clips_.pop_back();
  }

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

  Canvas& canvas_;
  Vec2 screen_;
  std::vector<RaycastResult>& out_;
  Camera* camera_;
  Ray ray_;
  std::vector<RectTransform*> clips_;
  int depth_ = 0;
};

}  // namespace

std::vector<RaycastResult> UiSystem::Raycast(Vec2 screen) {
  std::vector<RaycastResult> hits;
  for (Canvas* c : drawOrder()) HitCollector(*c, screen, hits).Run();
  // Collected in drawing order; the last drawn is on top.
  std::reverse(hits.begin(), hits.end());
  return hits;
}

// ---- Materials ----

const Material* UiSystem::defaultMaterial() {
  if (!default_) {
    std::shared_ptr<Shader> shader;
    if (auto* rs = engine_->Find<RenderSystem>()) shader = rs->GetShader(BuiltinShader::UI);
    default_ = std::make_shared<engine::Material>(shader);
    RenderState st = shader ? shader->state : RenderState{};
    st.blend = BlendMode::Alpha;
    st.depthTest = true;
    st.depthWrite = false;
    st.depthCompare = CompareFunction::LessEqual;
    st.cull = CullMode::Off;
    default_->SetState(st);
    default_->SetRenderQueue(RenderQueue::Transparent);
  }
  return default_.get();
}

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
  return stencil_.emplace(key, std::move(m)).first->second.get();
}

const Texture* UiSystem::whiteTexture() {
  if (!white_) {
    if (auto* rs = engine_->Find<RenderSystem>()) white_ = rs->BuiltinTexture("white");
    if (!white_) white_ = std::make_shared<Texture>(1, 1, Color::White());
  }
  return white_.get();
}

}  // namespace engine
