#pragma once
// Lines and trails, drawn as ribbons that face the camera.

#include <vector>

#include "engine/content/asset.h"
#include "engine/core/component.h"
#include "engine/core/curve.h"
#include "engine/render/material.h"
#include "engine/render/renderable.h"

namespace engine {

// Builds a camera-facing ribbon through points with per-point widths and colours.
void BuildRibbon(Mesh& mesh, const std::vector<Vec3>& points, const std::vector<float>& widths,
                 const std::vector<Color>& colors, const Vec3& cameraPosition, const Vec3& cameraForward,
                 bool orthographic, bool loop);

class LineRenderer : public Component, public Renderable {
  LOCKUP_COMPONENT(LineRenderer)
 public:
  std::vector<Vec3> positions;
  bool useWorldSpace = true;  // false: positions are in the object's space
  bool loop = false;
  float startWidth = 0.1f, endWidth = 0.1f;
  Curve widthCurve;           // over 0..1 along the line; when set, replaces the start/end lerp
  float widthMultiplier = 1;  // scales either
  Color startColor = Color::White(), endColor = Color::White();
  Asset<Material> material;   // none: the built-in line material
  int sortingOrder = 0;

  int positionCount() const { return int(positions.size()); }
  void SetPositionCount(int n) { positions.resize(size_t(n < 0 ? 0 : n)); }
  void SetPosition(int index, const Vec3& p);
  Vec3 GetPosition(int index) const;
  float WidthAt(float t) const;

  void Render(RenderContext& ctx) override;
  bool GetWorldBounds(Bounds& out) const override;
};

class TrailRenderer : public Component, public Renderable {
  LOCKUP_COMPONENT(TrailRenderer)
 public:
  float time = 1;                 // seconds a point lives
  float startWidth = 0.5f, endWidth = 0;
  Curve widthCurve;               // over 0 (head) .. 1 (tail)
  float widthMultiplier = 1;
  Color startColor = Color::White();
  Color endColor{1, 1, 1, 0};
  float minVertexDistance = 0.1f;
  bool emitting = true;
  Asset<Material> material;
  int sortingOrder = 0;

  struct Point {
    Vec3 position;
    double time;
  };
  // Points laid down so far, oldest first (the object's current position is drawn after them).
  const std::vector<Point>& points() const { return points_; }
  int positionCount() const { return int(points_.size()); }
  Vec3 GetPosition(int index) const { return points_.at(size_t(index)).position; }
  void Clear() { points_.clear(); }
  // Drops expired points and lays a new one when the object moved far enough (the renderer
  // calls it once a frame with game time).
  void Advance(double now);

  void Render(RenderContext& ctx) override;
  void AdvanceFrame(const Clock& clock) override;
  bool GetWorldBounds(Bounds& out) const override;

 protected:
  void OnEnable() override;

 private:
  std::vector<Point> points_;
  double now_ = 0;
};

}  // namespace engine
