#pragma once
// The GPU back end behind the renderer: OpenGL (gl_device.cpp) or the null device for headless
// runs. The renderer does all sorting, culling and matrix work; a device only binds targets,
// uploads resources it is handed and draws.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/mesh.h"
#include "engine/render/renderable.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"

namespace engine {

class Material;

// Per-draw values the built-in uniforms come from.
struct DrawUniforms {
  Mat4 model{1.0f}, view{1.0f}, proj{1.0f}, viewProj{1.0f};
  Vec3 cameraPos{0, 0, 0};
  float time = 0;
  Vec2 screenSize{1, 1};
  Vec3 lightDir{0, 1, 0}, lightColor{0, 0, 0};
  Vec3 light2Dir{0, 1, 0}, light2Color{0, 0, 0};
  Vec3 ambient{0, 0, 0};
  Vec3 fogColor{0, 0, 0};
  Vec2 fogRange{0, 0};
  float shadowStrength = 0;  // 0: no shadow map this draw
  float shadowBias = 0.04f;
  Mat4 shadowMatrix{1.0f};
};

// What a device sent since the last TakeCounters().
struct DeviceCounters {
  int drawCalls = 0;
  int apiCalls = 0;        // calls into the graphics API (0 on the null device)
  int uniformSets = 0;     // uniform values the draws asked for ...
  int uniformRepeats = 0;  // ... sent again although the program held them (0 with the state cache)
  int textureBinds = 0;    // texture bindings the draws asked for ...
  int textureRepeats = 0;  // ... sent again although the unit held them (0 with the state cache)
  int64_t samplesPassed = -1;  // samples that passed the depth test, -1 when not counted
  int64_t fragmentInvocations = -1;  // fragment shader runs, -1 when not counted or not offered
};

class GpuDevice {
 public:
  GpuDevice();
  virtual ~GpuDevice();
  GpuDevice(const GpuDevice&) = delete;
  GpuDevice& operator=(const GpuDevice&) = delete;

  virtual bool isNull() const = 0;
  // Each device gets a new generation; handles made by an earlier one are stale.
  uint64_t generation() const { return generation_; }
  static GpuDevice* Current();

  // Draws into target (null: the screen, screenWidth x screenHeight).
  virtual void BindTarget(RenderTexture* target, int screenWidth, int screenHeight) = 0;
  // The framebuffer that stands for the screen: 0, the window's own, unless the app draws the
  // screen off-screen (a screenshot larger than the display).
  virtual void SetScreenFramebuffer(uint32_t /*name*/) {}
  // The shadow map as the target (depth only); later draws sample it, filtered when soft.
  virtual void BindShadowTarget(int size, bool soft) = 0;
  virtual void SetViewport(int x, int y, int width, int height) = 0;
  // Draws and clears stay inside these rows of the target (first, count), off: all rows. The
  // rows left out are painted over by something opaque later in the frame.
  virtual void SetRowClip(bool /*on*/, int /*first*/, int /*count*/) {}
  virtual void Clear(bool color, const Color& c, bool depth, bool stencil) = 0;
  virtual void Draw(const Mesh& mesh, const Shader& shader, int pass, const Material& material,
                    const RenderState& state, const DrawUniforms& uniforms, const DrawSettings& settings) = 0;
  // Draws `count` copies of mesh in one go (a skinnable pass, its program built with INSTANCED),
  // each placed by its record: `stride` Vec4s a copy, its bone matrices (the model matrix for a
  // mesh without bones), four columns each, then its colour. A device that takes fewer records at
  // once draws them in chunks.
  virtual void DrawInstances(const Mesh& mesh, const Shader& shader, int pass, const Material& material,
                             const RenderState& state, const DrawUniforms& uniforms, const DrawSettings& settings,
                             const Vec4* records, int stride, int count) = 0;
  // Hands what was drawn so far to the GPU without waiting for it, so it can draw while the CPU
  // goes on to the next pass.
  virtual void Flush() {}
  // Swaps which winding counts as front (for a mirrored picture); false: the usual.
  virtual void SetInvertCulling(bool /*invert*/) {}
  // Frees the names held in handle (it is then empty).
  virtual void Free(GpuHandle& handle) = 0;
  // Starts counting anew; with samples, the samples passed (and the fragment shader runs, where
  // the driver counts them) are counted too (TakeCounters then
  // waits for the GPU to finish, so only for measuring).
  virtual void BeginCounting(bool /*samples*/) { counters_ = {}; }
  // Counters since BeginCounting.
  virtual DeviceCounters TakeCounters() { DeviceCounters c = counters_; counters_ = {}; return c; }
  // On (the default), uniform values a program holds and textures a unit holds are not sent
  // again; off, every draw sends all of its own (to compare pictures and counts).
  virtual void SetStateCache(bool /*on*/) {}
  // Shader programs that failed to build, for the log (each once).
  virtual bool ProgramOk(const Shader&, int /*pass*/) { return true; }
  // The colour a render texture holds, as RGBA rows from the top; false (rgba empty) when this
  // device has drawn nothing into it (the null device never has).
  virtual bool ReadPixels(RenderTexture& /*target*/, std::vector<uint8_t>& rgba) {
    rgba.clear();
    return false;
  }
  // Releases everything (the GL context is about to go).
  virtual void Shutdown();

 protected:
  DeviceCounters counters_;

 private:
  uint64_t generation_;
};

std::unique_ptr<GpuDevice> MakeNullDevice();
std::unique_ptr<GpuDevice> MakeGlDevice();

}  // namespace engine
