#pragma once
// The render module's subsystems: render settings (ambient light, fog, sky), quality settings
// (shadows), and the RenderSystem that draws every enabled camera by depth in Phase::Render,
// then the screen overlay renderables. It owns the GPU device: OpenGL when the app has made a
// context (windowed runs), a null device otherwise (headless: no GL calls, same logic).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/device.h"
#include "engine/render/instancing.h"
#include "engine/render/renderable.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"

namespace engine {

class Camera;
class Component;
class GpuDevice;
class Light;
class ParticleSystem;
class TrailRenderer;
struct DrawUniforms;
class Material;
class Resources;

struct RenderSettings : Subsystem {
  Color ambientLight{0.42f, 0.45f, 0.52f, 1};  // added to every lit surface
  bool fog = false;
  Color fogColor{0.75f, 0.84f, 0.93f, 1};
  float fogStartDistance = 30;
  float fogEndDistance = 120;
  // The Skybox clear: a vertical gradient.
  Color skyTopColor{0.36f, 0.62f, 0.92f, 1};
  Color skyHorizonColor{0.80f, 0.90f, 0.98f, 1};
  Color skyBottomColor{0.55f, 0.62f, 0.70f, 1};
};

struct QualitySettings : Subsystem {
  bool shadows = true;          // the main directional light's shadow map
  float shadowDistance = 25;    // shadows are drawn this far from the camera
  int shadowResolution = 1024;  // shadow map size in pixels
  int vSyncCount = 1;           // screen refreshes per frame in a window (2: half the refresh rate)
};

struct RenderStats {
  int cameras = 0;
  int drawCalls = 0;
  int triangles = 0;
  int culled = 0;       // renderables skipped by bounds
  int shadowCasters = 0;
  int idleCameras = 0;  // cameras into a texture that nothing showed, not drawn
  int hiddenCameras = 0;  // cameras whose whole picture something drawn later covers, not drawn
  int rowsLeftAlone = 0;  // screen rows cameras did not draw: an opaque interface covers them later
  DeviceCounters device;  // what the device sent for the frame (device.drawCalls == drawCalls)
};

class RenderSystem : public Subsystem {
 public:
  // headless: the null device. Otherwise an OpenGL device on the current context.
  RenderSystem(Engine& engine, bool headless);
  ~RenderSystem() override;
  void Shutdown() override;

  GpuDevice& device() { return *device_; }
  bool headless() const { return headless_; }
  // False: frames draw nothing at all (headless runs that need no pictures): no camera
  // renders, no interface batches, no skinning, no pixels decoded. Trails and particles still
  // move on, and layout and hit tests work as ever.
  bool drawing() const { return drawing_; }
  void SetDrawing(bool drawing) { drawing_ = drawing; }
  RenderTexturePool& temporaries() { return pool_; }

  // One frame: every enabled camera by depth, then the screen overlay renderables.
  void RenderFrame();
  // One camera now (Camera::Render); with a replacement shader and tag (RenderWithShader).
  void RenderCamera(Camera& camera, const Shader* replacement = nullptr, const std::string& tag = {});

  // Built-in resources by content path (BuiltinShader::…); null when missing (logged once).
  std::shared_ptr<Shader> GetShader(std::string_view path);
  // A plain material on a built-in shader, shared.
  std::shared_ptr<Material> DefaultMaterial(std::string_view shaderPath);
  // 1x1 textures: "white", "black", "grey", "normal".
  std::shared_ptr<Texture> BuiltinTexture(std::string_view name);

  // For this frame only: the screen is covered by something drawn with `camera` (null: by the
  // screen overlay, after every camera), so the screen cameras drawn before it need not draw.
  // The interface calls this as it builds, before the cameras draw.
  void CoverScreen(const Camera* camera);
  // For this frame only: rows of the screen (bottom: the `bottom` lowest, top: the `top` highest)
  // are covered by something opaque drawn with `camera` (null: the screen overlay), so the screen
  // cameras drawn before it leave them alone.
  void CoverScreenRows(const Camera* camera, int bottom, int top);

  // Last frame's counters.
  const RenderStats& stats() const { return stats_; }
  // Counts the samples each frame passes (RenderStats::device.samplesPassed); the frame then
  // waits for the GPU to finish, so this is for measuring only.
  void SetCountSamples(bool on) { countSamples_ = on; }
  // On (the default), opaque draws of one mesh and material go as one instanced draw per pass
  // (engine/render/instancing.h); off, each draws alone (to compare pictures and counts).
  void SetInstancing(bool on) { instancing_ = on; }
  // The sorted draws of the last camera render (tests and tools).
  const std::vector<DrawCommand>& lastDraws() const { return lastDraws_; }
  // The camera whose image effects are running (for Graphics::Blit to a null destination).
  Camera* effectCamera() const { return effectCamera_; }

 // Graphics::Blit's work.
  void Blit(const Texture& source, RenderTexture* destination, const Material* material, int pass);
  // The last shadow map's light view-projection (tests).
  const Mat4& shadowMatrix() const { return shadowMatrix_; }
  bool shadowsDrawn() const { return shadowsDrawn_; }

 private:
  struct Scan {
    std::vector<std::pair<Component*, Renderable*>> renderables, overlays;
    std::vector<Light*> lights;  // brightest first
  };
  void ScanScene();
  void Simulate();
  using DrawList = std::vector<DrawCommand>::const_iterator;
  void DrawCommands(DrawList first, DrawList last, const DrawUniforms& base, const Shader* replacement,
                    const std::string& tag);
  void DrawSky(Camera& camera);
  bool DrawShadowMap(Camera& camera, Light& light, const std::vector<DrawCommand>& commands);
  void LightsFor(int layer, DrawUniforms& u) const;
  void BindCameraTarget(Camera& camera);
  bool Hidden(const std::vector<Camera*>& cameras, size_t index) const;

  Engine* engine_;
  bool headless_;
  bool drawing_ = true;
  bool countSamples_ = false;
  bool instancing_ = true;
  std::unique_ptr<GpuDevice> device_;
  RenderTexturePool pool_;
  // One context per nesting level (a camera rendered from inside another's Render()).
  std::vector<std::unique_ptr<RenderContext>> contexts_;
  size_t contextDepth_ = 0;
  RenderContext& PushContext();
  void PopContext() { --contextDepth_; }
  Scan scan_;
  uint64_t scanFrame_ = ~0ull;
  struct Cover {
    uint64_t frame = ~0ull;
    bool overlay = false;  // by the screen overlay
    std::vector<const Camera*> cameras;
    struct Rows {
      const Camera* camera;  // null: the screen overlay
      int bottom, top;
    };
    std::vector<Rows> rows;
  } cover_;
  // The rows the camera being drawn may leave alone (first, count; count < 0: all rows).
  int clipFirst_ = 0, clipCount_ = -1;
  void CoveredRows(const std::vector<Camera*>& cameras, size_t index);
  RenderStats stats_, frameStats_;
  std::vector<DrawCommand> lastDraws_;
  Camera* effectCamera_ = nullptr;
  InstanceGroups instances_;
  Mat4 shadowMatrix_{1.0f};
  bool shadowsDrawn_ = false;
  Mesh blitQuad_, skyQuad_;
  std::shared_ptr<Material> skyMaterial_, blitMaterial_, shadowMaterial_;
  std::vector<std::pair<std::string, std::shared_ptr<Shader>>> shaders_;
  std::vector<std::pair<std::string, std::shared_ptr<Material>>> defaults_;
  std::vector<std::pair<std::string, std::shared_ptr<Texture>>> builtinTextures_;
};

}  // namespace engine
