/*
 * Works out which root and camera a canvas draws with, then draws the batches built for it.
 * Enabling and disabling a canvas adds it to and takes it from the UiSystem, if there is one, and
 * Render asks that system for a build when none was made this frame. Nested canvases defer to the
 * outermost canvas for camera and mode. CanvasScaler turns a screen size into a scale, and
 * CanvasGroup folds the groups above an object into one state.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/ui/ui_system.h"

namespace engine {

Canvas::Canvas() = default;
Canvas::~Canvas() = default;

Camera* Canvas::camera() const {
  if (!isRootCanvas()) {
    Canvas* root = rootCanvas();
    return root != this ? root->camera() : nullptr;
  }
  if (renderMode == RenderMode::ScreenSpaceOverlay) return nullptr;
  if (worldCamera) return worldCamera.get();
  Camera* found = foundCamera_.get();
  // The camera found by name is kept between calls. It is looked up again once the reference is
  // empty, its object is inactive or its name no longer equals cameraName; while nothing is found,
  // each call searches anew.
  if (!found || !found->object().activeInHierarchy() || found->object().name() != cameraName) {
    found = Camera::Find(cameraName);
    foundCamera_ = found;
  }
  return found;
}

bool Canvas::isRootCanvas() const {
  for (Transform* t = transform().parent(); t; t = t->parent())
    if (t->object().GetComponent<Canvas>()) return false;
  return true;
}

Canvas* Canvas::rootCanvas() const {
  Canvas* root = const_cast<Canvas*>(this);
  for (Transform* t = transform().parent(); t; t = t->parent())
    if (Canvas* c = t->object().GetComponent<Canvas>()) root = c;
  return root;
}

bool Canvas::IsScreenOverlay() const {
  Canvas* root = rootCanvas();
  // A camera canvas without its camera stands in as an overlay rather than vanish.
  return root->renderMode == RenderMode::ScreenSpaceOverlay ||
         (root->renderMode == RenderMode::ScreenSpaceCamera && !root->camera());
}

void Canvas::OnEnable() {
  if (UiSystem* ui = engine().Find<UiSystem>()) ui->Register(*this);
}

void Canvas::OnDisable() {
  if (UiSystem* ui = engine().Find<UiSystem>()) ui->Unregister(*this);
}

void Canvas::Render(RenderContext& ctx) {
  if (!isRootCanvas() && !overrideSorting) return;  // drawn with its root
  if (IsScreenOverlay() != ctx.isScreenOverlay()) return;
  if (!ctx.isScreenOverlay() && rootCanvas()->renderMode == RenderMode::ScreenSpaceCamera && ctx.camera() != camera())
    return;
  UiSystem* ui = engine().Find<UiSystem>();
  if (!ui) return;
  // builtFrame_ starts at the largest uint64_t, which no real frame number reaches, so a new
  // canvas gets built on its first draw.
  if (builtFrame_ != engine().clock().frameCount()) ui->Build(*this);
  const Mat4& model = transform().localToWorld();
  for (size_t i = 0; i < batchCount_; ++i) {
    const Batch& b = batches_[i];
    if (!b.material || b.mesh->empty()) continue;
    DrawSettings s;
    // Rank 2, batch 3 gives 131075. Batches of one canvas stay below those of the next rank as
    // long as there are fewer than 65536.
    s.sortingOrder = drawRank_ * 65536 + int(i);
    s.mainTexture = b.texture;
    s.castShadows = false;
    s.receiveShadows = false;
    s.hasDistance = true;
    s.distance = planeDistance;
    ctx.DrawMesh(*b.mesh, *b.material, model, s);
  }
}

float CanvasScaler::ScaleFor(Vec2 screen) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
  // A zero or negative size would break the divisions and logarithms below, so it counts as scale
  // 1.
  if (screen.x <= 0 || screen.y <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1;
  const float fitW = screen.x / referenceResolution.x, fitH = screen.y / referenceResolution.y;
  // With a 720x1280 reference, a 1440x1280 screen fits 2 by width and 1 by height. Expand takes 1,
  // giving a 1440x1280 canvas; Shrink takes 2, giving 720x640.
  if (screenMatchMode == ScreenMatchMode::Expand) return std::min(fitW, fitH);
  if (screenMatchMode == ScreenMatchMode::Shrink) return std::max(fitW, fitH);
  float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  // Blended in log space, so halfway between a 2x and a 0.5x fit is 1x.
  float logW = std::log2(screen.x / referenceResolution.x);
  float logH = std::log2(screen.y / referenceResolution.y);
  return std::exp2(logW + (logH - logW) * match);
}

CanvasGroup::State CanvasGroup::Resolve(const SceneObject& object) {
  State s;
  // Every button asks each frame; groups are few, so the live ones are matched against the line
  // of parents instead of searching every parent's components.
  using Groups = Listed<CanvasGroup>;
  if (Groups::Live() == 0) return s;
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    bool stop = false;
    for (size_t i = 0; i < Groups::Count(); ++i) {
      CanvasGroup* g = Groups::At(i);
      // A disabled or dying group neither changes the state nor stops the climb.
      if (!g || &g->object() != &t->object() || g->destroying() || !g->isActiveAndEnabled()) continue;
      s.alpha *= g->alpha;
      s.interactable = s.interactable && g->interactable;
      s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts;
      // The stop takes effect after this object's groups are all counted, so the ignoring group
      // still applies itself. Without it, alpha 0.5 under a parent of 0.5 resolves to 0.25.
      stop = stop || g->ignoreParentGroups;
    }
    if (stop) break;
  }
  return s;
}

}  // namespace engine
