#pragma once
// Cameras: where the world is seen from and what it is drawn into. Left-handed like the world:
// a camera looks along its +z. Screen points are pixels with the origin at the bottom left;
// viewport points run 0..1. In both, z is the distance in front of the camera (world units).
// Enabled cameras render every frame in order of depth; a disabled one renders on Render().

#include <array>
#include <string_view>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/asset.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/texture.h"

namespace engine {

struct Bounds;
class Shader;

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

// Enum names as content writes them (see engine/content/field_traits.h).
template <typename E>
struct EnumNames;
template <>
struct EnumNames<CameraClearFlags> {
  static constexpr std::array<std::string_view, 4> kNames{"Skybox", "SolidColor", "Depth", "Nothing"};
};

// A normalised rectangle: x, y from the bottom left, in 0..1 of the target.
struct ViewportRect {
  float x = 0, y = 0, width = 1, height = 1;
  static void Reflect(StructFields<ViewportRect>& f);
};

// A pixel rectangle, origin bottom left.
struct PixelRect {
  float x = 0, y = 0, width = 0, height = 0;
};

class Camera : public Component {
  LOCKUP_COMPONENT(Camera)
 public:
  bool orthographic = false;
  float fieldOfView = 60;        // vertical, degrees
  float orthographicSize = 5;    // half the view height in world units
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  float depth = 0;               // cameras draw in increasing depth
  int cullingMask = -1;          // bit per layer
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  Asset<RenderTexture> targetTexture;  // null: the screen
  ViewportRect rect;
  float aspectOverride = 0;  // above 0: the projection's width / height, instead of the pixel rect's

  // The first enabled camera tagged "MainCamera"; null when there is none.
  static Camera* main();
  // The first camera (enabled or not) on an active object with that name.
  static Camera* Find(std::string_view objectName);
  // Every enabled camera, in drawing order (depth, then creation).
  static std::vector<Camera*> allCameras();

  void SetTargetTexture(std::shared_ptr<RenderTexture> texture);
  RenderTexture* target() const { return targetTexture.get(); }

  // The target's size in pixels (the screen's when none) and this camera's part of it.
  int targetWidth() const;
  int targetHeight() const;
  PixelRect pixelRect() const;
  int pixelWidth() const { return int(pixelRect().width); }
  int pixelHeight() const { return int(pixelRect().height); }
  float aspect() const;

  Mat4 worldToCameraMatrix() const;  // view: world to the camera's left-handed space
  Mat4 projectionMatrix() const;     // camera space to GL clip space
  // Set matrices stand in for the computed ones until reset (a mirrored view, say).
  void SetWorldToCameraMatrix(const Mat4& m);
  void SetProjectionMatrix(const Mat4& m);
  void ResetWorldToCameraMatrix() { hasView_ = false; }
  void ResetProjectionMatrix() { hasProj_ = false; }
  Mat4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

  Vec3 WorldToScreenPoint(const Vec3& world) const;
  Vec3 WorldToViewportPoint(const Vec3& world) const;
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;
  Vec3 ViewportToWorldPoint(const Vec3& viewport) const;
  Vec3 ScreenToViewportPoint(const Vec3& screen) const;
  Vec3 ViewportToScreenPoint(const Vec3& viewport) const;
  // From the near plane through the point; direction normalised.
  Ray ScreenPointToRay(const Vec2& screen) const;
  // The screen pixels that the meshes under `root` (its own included, active and enabled ones)
  // cover on this camera, clipped to its part of the target; false when none is in view.
  bool ScreenBoundsOf(const SceneObject& root, PixelRect& out) const;
  // The same for a box in the world.
  bool ScreenBoundsOf(const Bounds& world, PixelRect& out) const;
  Ray ViewportPointToRay(const Vec2& viewport) const;

  // Draws now, whether enabled or not.
  void Render();
  // Draws now with every material's shader swapped for `shader` (keeping the materials' values).
  // With a tag (e.g. "RenderType"), a draw is kept only when its own shader has that tag and
  // `shader` has a pass named after the tag's value ("Opaque"), which draws it. An empty tag
  // draws everything with the replacement's first pass.
  void RenderWithShader(std::shared_ptr<Shader> shader, const std::string& tag);
  // The same, for the camera's automatic renders until reset.
  void SetReplacementShader(std::shared_ptr<Shader> shader, const std::string& tag);
  void ResetReplacementShader();
  const std::shared_ptr<Shader>& replacementShader() const { return replacement_; }
  const std::string& replacementTag() const { return replacementTag_; }

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  std::shared_ptr<Shader> replacement_;
  std::string replacementTag_;
  Mat4 view_{1}, proj_{1};
  bool hasView_ = false, hasProj_ = false;
};

// Components on a camera's object hear about its renders.
class CameraListener {
 public:
  virtual ~CameraListener() = default;
  virtual void OnPreRender(Camera& /*camera*/) {}
  virtual void OnPostRender(Camera& /*camera*/) {}
};

}  // namespace engine
