#pragma once
// The drawing interface. Any component that draws (mesh renderers, lines, particles, the UI
// canvas) also implements Renderable: each camera that sees the component's layer calls its
// Render(ctx), and the renderable queues draws with ctx.DrawMesh. The camera then sorts every
// queued draw (opaque front to back, transparent back to front, overlays by queue and
// submission order) and draws them.
//
//   class Canvas : public Component, public Renderable {
//     void Render(RenderContext& ctx) override { ctx.DrawMesh(mesh_, *material_, Mat4(1)); }
//   };
//
// Meshes and materials passed to DrawMesh must stay alive until the camera has drawn (keep them
// in the component, or use ctx.TemporaryMesh()).

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "engine/core/instance_list.h"
#include "engine/core/math.h"
#include "engine/render/mesh.h"

namespace engine {

class Camera;
class Clock;
class Component;
class Material;
class Shader;
class Texture;

struct DrawSettings {
  int pass = -1;          // -1: every pass of the material's shader, in order
  int sortingOrder = 0;   // within a queue, lower draws first (before distance)
  bool hasDistance = false;
  float distance = 0;     // sort distance when hasDistance; else the model origin's view depth
  const Texture* mainTexture = nullptr;  // replaces the material's _MainTex for this draw
  bool scissor = false;   // clip to scissorRect, in pixels of the target (origin bottom left)
  Vec4 scissorRect{0, 0, 0, 0};  // x, y, width, height
  bool castShadows = true;
  bool receiveShadows = true;
  // Skinned draws: the mesh's per-vertex bone indices pick one of these matrices (bone space
  // to world) in the vertex shader instead of the model matrix. Kept alive by the renderer.
  const Mat4* bones = nullptr;
  int boneCount = 0;
  // The draw reads only positions and bones (a depth-only pass): vertices that differ in nothing
  // else may be transformed once.
  bool positionsOnly = false;
};

// One queued draw, as the camera sorts and draws it (tests and tools read them back).
struct DrawCommand {
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;
  Mat4 model{1.0f};
  DrawSettings settings;
  int queue = 0;
  int layer = 0;
  float depth = 0;   // sort distance
  float farDepth = 0;  // opaque draws sort by it: the far side of a mesh deep for its distance, else depth
  uint64_t order = 0;  // submission order
  const Component* source = nullptr;
};

class RenderContext {
 public:
  // The camera drawing; null in the screen overlay pass (drawn after every camera, in pixels).
  Camera* camera() const { return camera_; }
  bool isScreenOverlay() const { return camera_ == nullptr; }
  const Mat4& view() const { return view_; }
  const Mat4& projection() const { return projection_; }
  const Mat4& viewProjection() const { return viewProjection_; }
  const Vec3& cameraPosition() const { return cameraPosition_; }
  const Vec3& cameraForward() const { return cameraForward_; }
  // The pixel size of the area being drawn (the camera's pixel rect or the whole screen).
  int pixelWidth() const { return pixelWidth_; }
  int pixelHeight() const { return pixelHeight_; }
  // Game time, for shaders and effects that animate.
  float time() const { return time_; }

  // Queues a draw of mesh with material at model (local to world).
  void DrawMesh(const Mesh& mesh, const Material& material, const Mat4& model, const DrawSettings& settings = {});
  // A mesh owned by the context until the camera has drawn.
  Mesh& TemporaryMesh();

  const std::vector<DrawCommand>& commands() const { return commands_; }

  // Renderer use.
  void Begin(Camera* camera, const Mat4& view, const Mat4& projection, int pixelWidth, int pixelHeight, float time);
  void SetSource(const Component* source, int layer) {
    source_ = source;
    layer_ = layer;
  }
  // Sorts the queued draws into drawing order.
  void Sort();
  void Reset();

 private:
  Camera* camera_ = nullptr;
  Mat4 view_{1.0f}, projection_{1.0f}, viewProjection_{1.0f};
  Vec3 cameraPosition_{0, 0, 0}, cameraForward_{0, 0, 1};
  int pixelWidth_ = 0, pixelHeight_ = 0;
  float time_ = 0;
  const Component* source_ = nullptr;
  int layer_ = 0;
  std::vector<DrawCommand> commands_;
  std::deque<Mesh> temporaries_;
  size_t temporariesUsed_ = 0;
};

// Renderables are known to the render system from construction to destruction (Listed), so it
// never searches the scene for them.
class Renderable : public Listed<Renderable> {
 public:
  Renderable() = default;
  // A copy is a renderable of its own (it finds its own component).
  Renderable(const Renderable& other) : Listed<Renderable>(other) {}
  Renderable& operator=(const Renderable&) { return *this; }
  virtual ~Renderable() = default;
  // Queue this frame's draws for ctx.camera() (or the screen overlay pass).
  virtual void Render(RenderContext& ctx) = 0;
  // Drawn once after every camera, straight onto the screen in pixels (screen-space UI),
  // instead of by the cameras.
  virtual bool IsScreenOverlay() const { return false; }
  // World-space bounds for culling against the camera's view; false: always drawn.
  virtual bool GetWorldBounds(Bounds& /*out*/) const { return false; }
  // Once a frame at the start of the render phase, drawn or not (headless runs draw nothing):
  // state that game code reads moves on here (trails, particles).
  virtual void AdvanceFrame(const Clock& /*clock*/) {}

  // The component this renderable is (null for one that is not a component).
  Component* component();

 private:
  Component* component_ = nullptr;
  bool resolved_ = false;
};

}  // namespace engine
