#pragma once
// Canvases: the roots of the interface. A canvas sizes its rectangle to the screen (through its
// CanvasScaler, in reference units) and places itself where it is seen:
//  - ScreenSpaceCamera (the default): a plane planeDistance in front of its camera (the camera
//    field, else the object named cameraName, "UICamera"), filling that camera's view exactly.
//    3D objects inside the canvas are drawn by the same camera with real depth.
//  - ScreenSpaceOverlay: world space is screen pixels; drawn after every camera.
//  - WorldSpace: the canvas keeps its own transform and RectTransform size.
// Canvases draw in sortingOrder (higher on top; equal orders by creation, later on top), and
// the widgets inside in hierarchy order (later siblings on top).
//
//   {"type": "Canvas", "renderMode": "ScreenSpaceCamera", "planeDistance": 100, "sortingOrder": 0},
//   {"type": "CanvasScaler", "referenceResolution": [720, 1280], "matchWidthOrHeight": 0.5}

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/instance_list.h"
#include "engine/core/math.h"
#include "engine/render/renderable.h"
#include "engine/ui/rect_transform.h"

namespace engine {

class Camera;
class Material;
class Texture;
class UiSystem;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Component, public Renderable {
  LOCKUP_COMPONENT(Canvas)
 public:
  Canvas();
  ~Canvas() override;

  RenderMode renderMode = RenderMode::ScreenSpaceCamera;
  Ref<Camera> worldCamera;               // null: the camera on the object named cameraName
  std::string cameraName = "UICamera";
  float planeDistance = 100;             // world units in front of the camera
  int sortingOrder = 0;
  // A canvas inside another draws and takes hits with its own sortingOrder when set.
  bool overrideSorting = false;

  // The camera that films the canvas (null for overlays and when none is found).
  Camera* camera() const;
  // Screen pixels per reference unit, and the canvas size in reference units (last layout).
  float scaleFactor() const { return scaleFactor_; }
  Vec2 size() const { return size_; }
  // The canvas at the root of this one's drawing (itself unless nested without overrideSorting).
  bool isRootCanvas() const;
  Canvas* rootCanvas() const;
  // Where the canvas puts this frame's drawing: ordered batches of one material and texture.
  struct Batch {
    std::unique_ptr<Mesh> mesh;
    const Material* material = nullptr;
    const Texture* texture = nullptr;
    // The geometry it held before this frame's build: when the new one is the same, the mesh
    // keeps its version and is not uploaded again.
    std::vector<Vec3> lastPositions;
    std::vector<Color> lastColors;
    std::vector<Vec2> lastUvs;
    std::vector<uint32_t> lastIndices;
  };
  const std::vector<Batch>& batches() const { return batches_; }
  size_t batchCount() const { return batchCount_; }
  // The order among all canvases this frame (0 draws first).
  int drawRank() const { return drawRank_; }

  // Renderable.
  void Render(RenderContext& ctx) override;
  // A nested canvas draws where its root does; a camera canvas whose camera is missing draws
  // as an overlay.
  bool IsScreenOverlay() const override;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class UiSystem;
  friend class CanvasBuilder;
  mutable Ref<Camera> foundCamera_;
  float scaleFactor_ = 1;
  Vec2 size_{0, 0};
  std::vector<Batch> batches_;
  size_t batchCount_ = 0;
  int drawRank_ = 0;
  uint64_t builtFrame_ = ~0ull;
  bool warnedNoCamera_ = false;
};

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
// How ScaleWithScreenSize fits the reference resolution: blend width and height by
// matchWidthOrHeight; Expand: the canvas is at least the reference size both ways (all of a
// layout made for it shows, with room to spare on other shapes); Shrink: at most the reference
// size both ways.
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

class CanvasScaler : public Component {
  LOCKUP_COMPONENT(CanvasScaler)
 public:
  ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
  Vec2 referenceResolution{720, 1280};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  // 0 fits the width, 1 the height, between blends them (geometrically).
  float matchWidthOrHeight = 0;
  float scaleFactor = 1;  // ConstantPixelSize: screen pixels per reference unit

  // Screen pixels per reference unit on a screen of that size.
  float ScaleFor(Vec2 screenPixels) const;
};

// Fades and switches off a whole subtree: alpha multiplies every graphic under it,
// interactable=false disables its selectables, blocksRaycasts=false lets pointers through.
class CanvasGroup : public Component, public Listed<CanvasGroup> {
  LOCKUP_COMPONENT(CanvasGroup)
 public:
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  // The combined effect of every group on and above `object` (up to an ignoreParentGroups one).
  struct State {
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
  };
  static State Resolve(const SceneObject& object);
};

}  // namespace engine
