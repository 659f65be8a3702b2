// The OpenGL back end: GL 3.3 core, keeping to what GLES 3.0 also has (no geometry shaders,
// no glPolygonMode, 32-bit indices and depth textures only as GLES 3 allows them).
// The headers and the differences of WebGL 2 on a page are in gl_dialect.h.

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include <SDL.h>

#include "engine/render/gl_dialect.h"

#include <glm/gtc/type_ptr.hpp>
#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include "engine/core/log.h"
#include "engine/render/device.h"
#include "engine/render/material.h"

// Every call into GL is counted for the frame's figures (DeviceCounters::apiCalls).
namespace {
// One counter for the whole file rather than one per device: the macros below add to it, and
// BeginCounting and TakeCounters set it back to 0.
int g_apiCalls = 0;
}  // namespace
// Each macro is a comma expression: it adds one, then yields the value of the real call, so it can
// stand wherever the GL function could, even inside a condition. The defines must come after the
// GL headers, whose own declarations they would otherwise rewrite. A GL function called without a
// define here still works but is missing from the count.
#define glActiveTexture(...) (++g_apiCalls, ::glActiveTexture(__VA_ARGS__))
#define glAttachShader(...) (++g_apiCalls, ::glAttachShader(__VA_ARGS__))
#define glBeginQuery(...) (++g_apiCalls, ::glBeginQuery(__VA_ARGS__))
#define glBindAttribLocation(...) (++g_apiCalls, ::glBindAttribLocation(__VA_ARGS__))
#define glBindBuffer(...) (++g_apiCalls, ::glBindBuffer(__VA_ARGS__))
#define glBindBufferBase(...) (++g_apiCalls, ::glBindBufferBase(__VA_ARGS__))
#define glBindFramebuffer(...) (++g_apiCalls, ::glBindFramebuffer(__VA_ARGS__))
#define glBindRenderbuffer(...) (++g_apiCalls, ::glBindRenderbuffer(__VA_ARGS__))
#define glBindTexture(...) (++g_apiCalls, ::glBindTexture(__VA_ARGS__))
#define glBindVertexArray(...) (++g_apiCalls, ::glBindVertexArray(__VA_ARGS__))
#define glBlendFunc(...) (++g_apiCalls, ::glBlendFunc(__VA_ARGS__))
#define glBlendFuncSeparate(...) (++g_apiCalls, ::glBlendFuncSeparate(__VA_ARGS__))
#define glBufferData(...) (++g_apiCalls, ::glBufferData(__VA_ARGS__))
#define glBufferSubData(...) (++g_apiCalls, ::glBufferSubData(__VA_ARGS__))
#define glCheckFramebufferStatus(...) (++g_apiCalls, ::glCheckFramebufferStatus(__VA_ARGS__))
#define glClear(...) (++g_apiCalls, ::glClear(__VA_ARGS__))
#define glClearColor(...) (++g_apiCalls, ::glClearColor(__VA_ARGS__))
#define glClearStencil(...) (++g_apiCalls, ::glClearStencil(__VA_ARGS__))
#define glColorMask(...) (++g_apiCalls, ::glColorMask(__VA_ARGS__))
#define glCompileShader(...) (++g_apiCalls, ::glCompileShader(__VA_ARGS__))
#define glCreateProgram(...) (++g_apiCalls, ::glCreateProgram(__VA_ARGS__))
#define glCreateShader(...) (++g_apiCalls, ::glCreateShader(__VA_ARGS__))
#define glCullFace(...) (++g_apiCalls, ::glCullFace(__VA_ARGS__))
#define glDeleteBuffers(...) (++g_apiCalls, ::glDeleteBuffers(__VA_ARGS__))
#define glDeleteFramebuffers(...) (++g_apiCalls, ::glDeleteFramebuffers(__VA_ARGS__))
#define glDeleteProgram(...) (++g_apiCalls, ::glDeleteProgram(__VA_ARGS__))
#define glDeleteRenderbuffers(...) (++g_apiCalls, ::glDeleteRenderbuffers(__VA_ARGS__))
#define glDeleteShader(...) (++g_apiCalls, ::glDeleteShader(__VA_ARGS__))
#define glDeleteTextures(...) (++g_apiCalls, ::glDeleteTextures(__VA_ARGS__))
#define glDeleteVertexArrays(...) (++g_apiCalls, ::glDeleteVertexArrays(__VA_ARGS__))
#define glDepthFunc(...) (++g_apiCalls, ::glDepthFunc(__VA_ARGS__))
#define glDepthMask(...) (++g_apiCalls, ::glDepthMask(__VA_ARGS__))
#define glDisable(...) (++g_apiCalls, ::glDisable(__VA_ARGS__))
#define glDisableVertexAttribArray(...) (++g_apiCalls, ::glDisableVertexAttribArray(__VA_ARGS__))
#define glDrawBuffers(...) (++g_apiCalls, ::glDrawBuffers(__VA_ARGS__))
#define glDrawElements(...) (++g_apiCalls, ::glDrawElements(__VA_ARGS__))
#define glDrawElementsInstanced(...) (++g_apiCalls, ::glDrawElementsInstanced(__VA_ARGS__))
#define glEnable(...) (++g_apiCalls, ::glEnable(__VA_ARGS__))
#define glEnableVertexAttribArray(...) (++g_apiCalls, ::glEnableVertexAttribArray(__VA_ARGS__))
#define glEndQuery(...) (++g_apiCalls, ::glEndQuery(__VA_ARGS__))
#define glFlush(...) (++g_apiCalls, ::glFlush(__VA_ARGS__))
#define glFramebufferRenderbuffer(...) (++g_apiCalls, ::glFramebufferRenderbuffer(__VA_ARGS__))
#define glFramebufferTexture2D(...) (++g_apiCalls, ::glFramebufferTexture2D(__VA_ARGS__))
#define glFrontFace(...) (++g_apiCalls, ::glFrontFace(__VA_ARGS__))
#define glGenBuffers(...) (++g_apiCalls, ::glGenBuffers(__VA_ARGS__))
#define glGenFramebuffers(...) (++g_apiCalls, ::glGenFramebuffers(__VA_ARGS__))
#define glGenQueries(...) (++g_apiCalls, ::glGenQueries(__VA_ARGS__))
#define glGenRenderbuffers(...) (++g_apiCalls, ::glGenRenderbuffers(__VA_ARGS__))
#define glGenTextures(...) (++g_apiCalls, ::glGenTextures(__VA_ARGS__))
#define glGenVertexArrays(...) (++g_apiCalls, ::glGenVertexArrays(__VA_ARGS__))
#define glGenerateMipmap(...) (++g_apiCalls, ::glGenerateMipmap(__VA_ARGS__))
#define glGetActiveUniform(...) (++g_apiCalls, ::glGetActiveUniform(__VA_ARGS__))
#define glGetError(...) (++g_apiCalls, ::glGetError(__VA_ARGS__))
#define glGetFloatv(...) (++g_apiCalls, ::glGetFloatv(__VA_ARGS__))
#define glGetIntegerv(...) (++g_apiCalls, ::glGetIntegerv(__VA_ARGS__))
#define glGetProgramInfoLog(...) (++g_apiCalls, ::glGetProgramInfoLog(__VA_ARGS__))
#define glGetProgramiv(...) (++g_apiCalls, ::glGetProgramiv(__VA_ARGS__))
#define glGetQueryObjectuiv(...) (++g_apiCalls, ::glGetQueryObjectuiv(__VA_ARGS__))
#define glGetShaderInfoLog(...) (++g_apiCalls, ::glGetShaderInfoLog(__VA_ARGS__))
#define glGetShaderiv(...) (++g_apiCalls, ::glGetShaderiv(__VA_ARGS__))
#define glGetStringi(...) (++g_apiCalls, ::glGetStringi(__VA_ARGS__))
#define glGetUniformBlockIndex(...) (++g_apiCalls, ::glGetUniformBlockIndex(__VA_ARGS__))
#define glGetUniformLocation(...) (++g_apiCalls, ::glGetUniformLocation(__VA_ARGS__))
#define glLinkProgram(...) (++g_apiCalls, ::glLinkProgram(__VA_ARGS__))
#define glPixelStorei(...) (++g_apiCalls, ::glPixelStorei(__VA_ARGS__))
#define glReadBuffer(...) (++g_apiCalls, ::glReadBuffer(__VA_ARGS__))
#define glReadPixels(...) (++g_apiCalls, ::glReadPixels(__VA_ARGS__))
#define glRenderbufferStorage(...) (++g_apiCalls, ::glRenderbufferStorage(__VA_ARGS__))
#define glScissor(...) (++g_apiCalls, ::glScissor(__VA_ARGS__))
#define glShaderSource(...) (++g_apiCalls, ::glShaderSource(__VA_ARGS__))
#define glStencilFunc(...) (++g_apiCalls, ::glStencilFunc(__VA_ARGS__))
#define glStencilMask(...) (++g_apiCalls, ::glStencilMask(__VA_ARGS__))
#define glStencilOp(...) (++g_apiCalls, ::glStencilOp(__VA_ARGS__))
#define glTexImage2D(...) (++g_apiCalls, ::glTexImage2D(__VA_ARGS__))
#define glTexParameterf(...) (++g_apiCalls, ::glTexParameterf(__VA_ARGS__))
#define glTexParameteri(...) (++g_apiCalls, ::glTexParameteri(__VA_ARGS__))
#define glTexSubImage2D(...) (++g_apiCalls, ::glTexSubImage2D(__VA_ARGS__))
#define glUniform1f(...) (++g_apiCalls, ::glUniform1f(__VA_ARGS__))
#define glUniform1i(...) (++g_apiCalls, ::glUniform1i(__VA_ARGS__))
#define glUniform2f(...) (++g_apiCalls, ::glUniform2f(__VA_ARGS__))
#define glUniform2fv(...) (++g_apiCalls, ::glUniform2fv(__VA_ARGS__))
#define glUniform3fv(...) (++g_apiCalls, ::glUniform3fv(__VA_ARGS__))
#define glUniform4f(...) (++g_apiCalls, ::glUniform4f(__VA_ARGS__))
#define glUniformMatrix3fv(...) (++g_apiCalls, ::glUniformMatrix3fv(__VA_ARGS__))
#define glUniformBlockBinding(...) (++g_apiCalls, ::glUniformBlockBinding(__VA_ARGS__))
#define glUniformMatrix4fv(...) (++g_apiCalls, ::glUniformMatrix4fv(__VA_ARGS__))
#define glUseProgram(...) (++g_apiCalls, ::glUseProgram(__VA_ARGS__))
#define glVertexAttrib1f(...) (++g_apiCalls, ::glVertexAttrib1f(__VA_ARGS__))
#define glVertexAttrib2f(...) (++g_apiCalls, ::glVertexAttrib2f(__VA_ARGS__))
#define glVertexAttrib3f(...) (++g_apiCalls, ::glVertexAttrib3f(__VA_ARGS__))
#define glVertexAttrib4f(...) (++g_apiCalls, ::glVertexAttrib4f(__VA_ARGS__))
#define glVertexAttribPointer(...) (++g_apiCalls, ::glVertexAttribPointer(__VA_ARGS__))
#define glViewport(...) (++g_apiCalls, ::glViewport(__VA_ARGS__))

namespace engine {

namespace {

// Fixed vertex attribute locations. BuildProgram binds the shader's attribute names to these
// numbers and EnsureMesh points the vertex arrays at them, so one vertex array per mesh fits
// whichever program draws it. Locations chosen by the linker could differ from program to program.
enum Attr : GLuint { kPosition = 0, kNormal = 1, kColor = 2, kUv = 3, kBone = 4 };

// What one active uniform of a program is fed from.
enum class UniformKind {
  // The kinds up to InstanceStride are filled from the draw's uniforms, its settings or the
  // device's own state; the Param kinds are looked up through UniformSlot::param. Unknown ones are
  // dropped when the program is built.
  Model, View, Proj, ViewProj, Mvp, NormalMatrix, CameraPos, Time, ScreenSize, LightDir, LightColor, Light2Dir,
  Light2Color, Ambient, FogColor, FogRamp, ShadowMap, ShadowMatrix, ShadowStrength, ShadowBias, Bones,
  InstanceStride, ParamFloat, ParamVector, ParamTexture, ParamTexelSize, Unknown
};

// One uniform to fill at each draw, found once by BuildProgram. GL keeps uniform values per
// program, and they outlast a switch to another one, so the last value sent is remembered per
// program too.
struct UniformSlot {
  UniformKind kind;
  GLint location;
  std::string param;  // material param name
  int unit = 0;       // texture unit for samplers
  std::vector<float> value;  // what the program holds (empty: not known)
};

struct ProgramInfo {
  std::vector<UniformSlot> uniforms;
};

// Material samplers are numbered from 0 up, so seven of them fit below this unit.
constexpr int kShadowUnit = 7;
constexpr int kUploadUnit = 15;  // uploads bind here, away from the units draws sample
constexpr int kUnits = 16;
constexpr GLuint kInstanceBlock = 0;  // the uniform buffer binding instance records are read from

// How a pass's program is built: plain, skinned (SKINNED), or for many copies (INSTANCED).
enum class Variant { Plain, Skinned, Instanced };

// Indexed by the enum's value with no range check, so the entries have to stand in the order of
// CompareFunction's enumerators. A value added to that enum needs its GL constant at the same
// place here.
GLenum Compare(CompareFunction f) {
  static const GLenum table[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
  return table[size_t(f)];
}

// Same rule as in Compare: the place in the table is the StencilOp value. INCR and DECR stop at
// the ends of the range, the two WRAP forms run round.
GLenum Op(StencilOp o) {
  static const GLenum table[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
  return table[size_t(o)];
}

// Draws by finding or making what a draw needs (program, buffers, textures), then setting GL state
// and issuing the call. The Ensure methods compare a handle's device and version with the present
// ones and do the work when they differ. Much GL state is mirrored in members to skip repeated
// calls, so code that changes the same state by calling GL directly would leave the mirrors wrong.
// A GL context has to be current whenever it is used.
class GlDevice final : public GpuDevice {
 public:
  GlDevice() {
    glGenVertexArrays(1, &emptyVao_);
    glFrontFace(GL_CW);  // left-handed: front faces wind clockwise on screen
    glCullFace(GL_BACK);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // A 1x1 depth texture stands in for the shadow map until one is drawn.
    shadowTexture_ = MakeDepthTexture(1);
    shadowSize_ = 1;
    GLint extensions = 0;
    // A core profile lists its extensions one by one by index; the single long string of older GL
    // is not offered there.
    glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    for (GLint i = 0; i < extensions; ++i) {
      const char* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
      if (name && (!std::strcmp(name, "GL_EXT_texture_filter_anisotropic") ||
                   !std::strcmp(name, "GL_ARB_texture_filter_anisotropic")))
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &maxAnisotropy_);
      if (name && !std::strcmp(name, "GL_ARB_pipeline_statistics_query")) pipelineStatistics_ = true;
    }
    glGetError();  // a driver that refuses the query leaves anisotropy off
    // Instance records go in one uniform block, as large as the GPU takes up to 64 KB (GLES 3
    // promises 16 KB).
    GLint blockBytes = 16384;
    glGetIntegerv(GL_MAX_UNIFORM_BLOCK_SIZE, &blockBytes);
    // Counted in Vec4s of 16 bytes: a GPU that reports 64 KB or more gives 4096, one that reports
    // 16 KB gives 1024. BuildProgram writes the same number into the vertex shader as
    // INSTANCE_VEC4S, so the buffer and the block agree in size.
    instanceVec4s_ = std::clamp(int(blockBytes), 16384, 65536) / 16;
  }

  // Mirroring turns each triangle's winding round, so the front-face rule is turned with it and
  // the cull mode in RenderState keeps its meaning.
  void SetInvertCulling(bool invert) override { glFrontFace(invert ? GL_CCW : GL_CW); }
  bool isNull() const override { return false; }
  void SetStateCache(bool on) override { stateCache_ = on; }

  // Resets the figures and, when samples are wanted and the dialect has them, opens GL queries
  // that stay open until TakeCounters ends them. The query objects are made at first use and kept
  // for later counts.
  void BeginCounting(bool samples) override {
    GpuDevice::BeginCounting(samples);
    g_apiCalls = 0;
    countingSamples_ = samples && gl_dialect::kSampleCounts;
    if (!countingSamples_) return;
    if (!samplesQuery_) glGenQueries(1, &samplesQuery_);
    glBeginQuery(GL_SAMPLES_PASSED, samplesQuery_);
    if (!pipelineStatistics_) return;
    if (!fragmentsQuery_) glGenQueries(1, &fragmentsQuery_);
    glBeginQuery(kFragmentShaderInvocations, fragmentsQuery_);
  }

  DeviceCounters TakeCounters() override {
    GLenum err = glGetError();
    // GL holds an error until it is read, so one found here may come from any call since the last
    // read. Logging stops after five, so a fault that returns each frame does not fill the log.
    if (err != GL_NO_ERROR && reportedErrors_ < 5) {
      ++reportedErrors_;
      log::Error("OpenGL error 0x", std::hex, err, " during the frame");
    }
    if (countingSamples_) {
      glEndQuery(GL_SAMPLES_PASSED);
      GLuint samples = 0;
      glGetQueryObjectuiv(samplesQuery_, GL_QUERY_RESULT, &samples);
      counters_.samplesPassed = int64_t(samples);
      if (pipelineStatistics_) {
        glEndQuery(kFragmentShaderInvocations);
        GLuint fragments = 0;
        glGetQueryObjectuiv(fragmentsQuery_, GL_QUERY_RESULT, &fragments);
        counters_.fragmentInvocations = int64_t(fragments);
      }
      countingSamples_ = false;
    }
    // Read after the queries were fetched, so their GL calls count as well.
    counters_.apiCalls = g_apiCalls;
    g_apiCalls = 0;
    return GpuDevice::TakeCounters();
  }
  void SetScreenFramebuffer(uint32_t name) override { screenFbo_ = name; }

  // Copies the colour attachment, four bytes a pixel, through the read framebuffer binding, which
  // is put back afterwards so that a target being read from elsewhere stays bound. A texture
  // without a framebuffer from this device gives false with rgba empty.
  bool ReadPixels(RenderTexture& rt, std::vector<uint8_t>& rgba) override {
    rgba.clear();
    const GpuHandle& fbo = rt.framebuffer();
    if (!fbo.name || rt.gpu().device != generation()) return false;
    GLint previous = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo.name);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const int w = rt.width(), h = rt.height();
    rgba.assign(size_t(w) * size_t(h) * 4, 0);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(previous));
    // GL rows start at the bottom.
    const size_t row = size_t(w) * 4;
    // Swaps row y with row h - 1 - y over half the rows: with h = 5, rows 0 and 4, then 1 and 3,
    // while row 2 stays. Going over all the rows would swap each pair back again.
    for (int y = 0; y < h / 2; ++y)
      std::swap_ranges(rgba.begin() + std::ptrdiff_t(size_t(y) * row), rgba.begin() + std::ptrdiff_t(size_t(y + 1) * row),
                       rgba.begin() + std::ptrdiff_t(size_t(h - 1 - y) * row));
    return glGetError() == GL_NO_ERROR;
  }

  // Deletes no GL objects itself. Once the base class has taken the device out of Current(),
  // handles released later just clear their fields and make no GL calls.
  void Shutdown() override {
    // The context goes with the window; its objects go with it.
    GpuDevice::Shutdown();
  }

  // Makes or renews the target's GL objects before binding its framebuffer. The size is kept
  // because Clear compares the viewport with it and SetScissor falls back on it for clipped rows.
  // The viewport is not touched here; that is SetViewport's part.
  void BindTarget(RenderTexture* target, int screenWidth, int screenHeight) override {
    if (!target) {
      glBindFramebuffer(GL_FRAMEBUFFER, screenFbo_);
      targetW_ = screenWidth;
      targetH_ = screenHeight;
      return;
    }
    EnsureRenderTexture(*target);
    glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer().name);
    targetW_ = target->width();
    targetH_ = target->height();
  }

  // Binds the depth-only framebuffer and remakes its texture when the size changes. Going from
  // 1024 to 2048, for example, deletes the old texture, makes one of 2048 x 2048 and attaches it
  // to the same framebuffer.
  void BindShadowTarget(int size, bool soft) override {
    if (size != shadowSize_ || !shadowFbo_) {
      shadowSoft_ = true;  // a new texture starts filtered
      if (shadowTexture_) DeleteTexture(shadowTexture_);
      shadowTexture_ = MakeDepthTexture(size);
      shadowSize_ = size;
      if (!shadowFbo_) glGenFramebuffers(1, &shadowFbo_);
      glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture_, 0);
      // There is no colour attachment, so colour drawing and reading are switched off; desktop GL
      // 3.3 would otherwise call the framebuffer incomplete. Both settings are stored in the
      // framebuffer object, so they need no repeating at each bind.
      GLenum none = GL_NONE;
      glDrawBuffers(1, &none);
      glReadBuffer(GL_NONE);
      if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) log::Error("Shadow map framebuffer incomplete");
    }
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    targetW_ = targetH_ = size;
    if (soft != shadowSoft_) {
      BindTexture(kUploadUnit, shadowTexture_);
      // With the texture's compare mode on, linear filtering blends the results of neighbouring
      // depth comparisons, which softens the shadow's edge; nearest uses a single comparison.
      GLint f = soft ? GL_LINEAR : GL_NEAREST;
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
      shadowSoft_ = soft;
    }
  }

  void SetViewport(int x, int y, int w, int h) override {
    viewport_[0] = x;
    viewport_[1] = y;
    viewport_[2] = w;
    viewport_[3] = h;
    glViewport(x, y, w, h);
  }

  // Stores the rows without calling GL; SetScissor applies them at the next clear or draw. A
  // negative count becomes 0, which leaves no rows at all.
  void SetRowClip(bool on, int first, int count) override {
    rowClip_ = on;
    rowClipFirst_ = first;
    rowClipCount_ = std::max(count, 0);
  }

  // glClear obeys the write masks, so the mask of each buffer to be cleared is opened first; one
  // left closed by an earlier draw would keep the old contents. The mirrored mask values are
  // updated along with GL, so the next ApplyState can tell which masks it has to close again.
  void Clear(bool color, const Color& c, bool depth, bool stencil) override {
    if (!color && !depth && !stencil) return;
    GLbitfield bits = 0;
    if (color) {
      glClearColor(c.r, c.g, c.b, c.a);
      SetColorMask(true);
      bits |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
      SetDepthWrite(true);
      bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (stencil) {
      glStencilMask(0xff);
      stencilWriteMask_ = 0xff;
      glClearStencil(0);
      bits |= GL_STENCIL_BUFFER_BIT;
    }
    // Clears ignore the viewport; a scissor keeps them inside it.
    bool partial = viewport_[0] != 0 || viewport_[1] != 0 || viewport_[2] != targetW_ || viewport_[3] != targetH_;
    // For example, a 400 x 300 viewport at (0, 0) in an 800 x 600 target clears just that corner,
    // while a viewport that covers the target needs no scissor of its own.
    SetScissor(partial, viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    glClear(bits);
  }

  void Draw(const Mesh& mesh, const Shader& shader, int pass, const Material& material, const RenderState& state,
            const DrawUniforms& u, const DrawSettings& settings) override {
    DrawMesh(mesh, shader, pass, material, state, u, settings, nullptr, 0, 0);
  }

  void DrawInstances(const Mesh& mesh, const Shader& shader, int pass, const Material& material,
                     const RenderState& state, const DrawUniforms& u, const DrawSettings& settings,
                     const Vec4* records, int stride, int count) override {
    // DrawMesh takes null records for a plain single draw, and a stride of 0 would be a division
    // by zero there.
    if (!records || stride <= 0 || count <= 0) return;
    DrawMesh(mesh, shader, pass, material, state, u, settings, records, stride, count);
  }

  void Flush() override { glFlush(); }

  // For a mesh, name is the vertex buffer, extra the index buffer, extra2 the vertex array and
  // extra3 the position-only index buffer. A handle of kind None deletes nothing, which is how
  // EnsureProgram keeps a shared program alive when one pass's handle is released.
  void Free(GpuHandle& h) override {
    switch (h.kind) {
      case GpuKind::Texture:
        if (h.name) DeleteTexture(h.name);
        break;
      case GpuKind::Mesh:
        if (h.name) glDeleteBuffers(1, &h.name);
        if (h.extra) glDeleteBuffers(1, &h.extra);
        if (h.extra2) glDeleteVertexArrays(1, &h.extra2);
        if (h.extra3) glDeleteBuffers(1, &h.extra3);
        break;
      case GpuKind::Program:
        if (h.name) {
          programs_.erase(h.name);
          if (currentProgram_ == h.name) currentProgram_ = 0;
          glDeleteProgram(h.name);
        }
        break;
      case GpuKind::Framebuffer:
        if (h.name) glDeleteFramebuffers(1, &h.name);
        break;
      case GpuKind::Renderbuffer:
        if (h.name) glDeleteRenderbuffers(1, &h.name);
        break;
      case GpuKind::None: break;
    }
    h.name = h.extra = h.extra2 = h.extra3 = 0;
    h.extra3Version = 0;
    h.version = 0;
  }

 private:
  // One draw, or with records, `count` copies in as many instanced draws as the block needs.
  void DrawMesh(const Mesh& mesh, const Shader& shader, int pass, const Material& material, const RenderState& state,
                const DrawUniforms& u, const DrawSettings& settings, const Vec4* records, int stride, int count) {
    if (pass < 0 || pass >= int(shader.passes.size()) || mesh.indices.empty()) return;
    const ShaderPass& sp = shader.passes[size_t(pass)];
    // Copies need a skinnable pass, and one record has to fit into the block whole: with a longer
    // stride, perDraw below would be 0 and the loop over the copies would not end.
    if (records && (!sp.skinnable || stride > instanceVec4s_)) return;
    // Skinned meshes move each vertex by its bone's matrix in the vertex stage. A skinnable pass
    // has one program for both kinds of mesh: a mesh without bone indices is one bone, bone 0,
    // whose matrix is the model matrix (one program fewer to compile, and fewer variants for the
    // driver to build at first draw). Only a mesh that has bone indices but is drawn without its
    // bones needs the program built without skinning.
    const bool bones = settings.bones && settings.boneCount > 0 && !mesh.boneIndices.empty();
    const bool skinned = sp.skinnable && (bones || mesh.boneIndices.empty());
    const Mat4* boneMatrices = bones ? settings.bones : &u.model;
    const int boneCount = bones ? settings.boneCount : 1;
    // Program and buffers come before any state is set: building a program puts it in use and
    // uploading a mesh binds its vertex array, so the choices for this draw have to be made
    // afterwards.
    GLuint program = EnsureProgram(shader, sp, records ? Variant::Instanced : skinned ? Variant::Skinned : Variant::Plain);
    if (!program) return;
    if (!EnsureMesh(mesh)) return;
    ApplyState(state);
    // The scissor is not part of RenderState, so it is settled anew for each draw; an earlier
    // clear or draw may have left a different one.
    SetScissor(settings.scissor, int(settings.scissorRect.x), int(settings.scissorRect.y),
               int(settings.scissorRect.z), int(settings.scissorRect.w));
    if (program != currentProgram_) {
      glUseProgram(program);
      currentProgram_ = program;
    }
    ProgramInfo& info = programs_[program];
    SetUniforms(info, material, shader, u, settings, boneMatrices, boneCount, stride);
    glBindVertexArray(mesh.gpu().extra2);
    // For an attribute whose array is switched off, GL feeds the shader a constant. These
    // constants belong to the context and not to the vertex array, so they are set at each draw
    // that relies on them: a normal along -z, white, uv (0, 0) and bone 0.
    if (mesh.normals.empty()) glVertexAttrib3f(kNormal, 0, 0, -1);
    if (mesh.colors.empty()) glVertexAttrib4f(kColor, 1, 1, 1, 1);
    if (mesh.uvs.empty()) glVertexAttrib2f(kUv, 0, 0);
    if (mesh.boneIndices.empty()) glVertexAttrib1f(kBone, 0);
    // A position-only draw of a static mesh reads its shared-vertex indices (the vertex array
    // keeps the element buffer bound while drawing, so the usual one goes back after).
    const bool shared = settings.positionsOnly && BindPositionIndices(mesh);
    const GLenum mode = mesh.topology == MeshTopology::Lines ? GL_LINES : GL_TRIANGLES;
    // The count comes from mesh.indices even when the position-only indices are bound, so
    // PositionIndices has to return just as many.
    const GLsizei indices = GLsizei(mesh.indices.size());
    if (!records) {
      glDrawElements(mode, indices, GL_UNSIGNED_INT, nullptr);
      ++counters_.drawCalls;
    } else {
      // As many copies a draw as the block holds records; the buffer is orphaned for each, so
      // a draw the GPU has not finished keeps its own records.
      const int perDraw = instanceVec4s_ / stride;
      // The binding point refers to the buffer object and not to its storage, so binding it once
      // is enough although glBufferData replaces the storage before each draw.
      if (!instanceBuffer_) {
        glGenBuffers(1, &instanceBuffer_);
        glBindBufferBase(GL_UNIFORM_BUFFER, kInstanceBlock, instanceBuffer_);
      }
      glBindBuffer(GL_UNIFORM_BUFFER, instanceBuffer_);
      // With 4096 Vec4s and a stride of 5 (one bone matrix and the colour), 819 copies fit into a
      // draw, so 2000 copies go out as 819, 819 and 362 and count as three draw calls.
      for (int first = 0; first < count; first += perDraw) {
        const int n = std::min(perDraw, count - first);
        // The block's full size is allocated even for a short last chunk, because the shader
        // declares the block that long and the buffer behind it must not be smaller.
        glBufferData(GL_UNIFORM_BUFFER, GLsizeiptr(instanceVec4s_) * GLsizeiptr(sizeof(Vec4)), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_UNIFORM_BUFFER, 0, GLsizeiptr(size_t(n) * size_t(stride) * sizeof(Vec4)),
                        records + size_t(first) * size_t(stride));
        glDrawElementsInstanced(mode, indices, GL_UNSIGNED_INT, nullptr, n);
        ++counters_.drawCalls;
      }
    }
    if (shared) glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.gpu().extra);
  }

  // Makes unit the active one and binds name on it unless it holds it already. The unit is made
  // active either way: an upload that follows writes to the active unit's texture.
  void BindTexture(int unit, GLuint name) {
    if (activeUnit_ != unit) {
      glActiveTexture(GL_TEXTURE0 + GLenum(unit));
      activeUnit_ = unit;
    }
    if (bound_[unit] == name) return;
    glBindTexture(GL_TEXTURE_2D, name);
    bound_[unit] = name;
  }

  // A texture a draw samples, bound unless the unit holds it already (a repeat when sent anyway).
  void BindDrawTexture(int unit, GLuint name) {
    ++counters_.textureBinds;
    if (bound_[unit] == name) {
      if (stateCache_) return;
      ++counters_.textureRepeats;
      // Forgets the binding, or BindTexture would find the name already there and skip the call
      // that is meant to be sent anyway.
      bound_[unit] = 0;
    }
    BindTexture(unit, name);
  }

  // Textures have to be deleted through here. GL may hand a deleted name out again, and a stale
  // entry in bound_ would then make BindTexture skip binding the new texture.
  void DeleteTexture(GLuint name) {
    glDeleteTextures(1, &name);
    for (GLuint& b : bound_)
      if (b == name) b = 0;  // GL unbinds a deleted texture
  }

  // Sends a uniform value unless the program holds it already (a repeat when sent anyway).
  template <class Send>
  void SendUniform(UniformSlot& slot, const float* v, size_t n, Send&& send) {
    ++counters_.uniformSets;
    // A different number of floats counts as a change too, as when a mesh with fewer bones follows
    // one with more. The comparison is of bits, so -0 after 0 is sent again.
    if (slot.value.size() == n && std::memcmp(slot.value.data(), v, n * sizeof(float)) == 0) {
      if (stateCache_) return;
      ++counters_.uniformRepeats;
    } else {
      slot.value.assign(v, v + n);
    }
    // send writes to whichever program is in use, so the slot has to belong to that program, or
    // the remembered value would be wrong for both.
    send();
  }

  // Makes a square depth texture set up for comparison: a shadow sampler gets 1 where its
  // reference depth is at most the stored depth and 0 where it lies behind. Lookups outside the
  // map take the edge texel. The texture is left bound on the upload unit.
  GLuint MakeDepthTexture(int size) {
    GLuint t = 0;
    glGenTextures(1, &t);
    BindTexture(kUploadUnit, t);
    // 16 bits: half the memory of 24 (kept in 32), and over a shadow slice a few tens of units
    // deep a step stays far below the shadow bias.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    if (size == 1) {
      GLushort far = 0xffff;
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 1, 1, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, &far);
    }
    return t;
  }

  // Cuts the asked rectangle, or the whole target when none is asked, to the clipped rows. With
  // first 100 and count 200, a rectangle at y 50 of height 100 gets top = min(150, 300) = 150, y =
  // 100 and h = 50.
  void SetScissor(bool on, int x, int y, int w, int h) {
    if (rowClip_) {
      if (!on) x = 0, y = 0, w = targetW_, h = targetH_;
      const int top = std::min(y + h, rowClipFirst_ + rowClipCount_);
      y = std::max(y, rowClipFirst_);
      // When the rectangle and the rows do not meet, the height is 0 and the scissor stays on, so
      // nothing is drawn. Switching it off instead would draw everywhere.
      h = std::max(top - y, 0);
      on = true;
    }
    if (on != scissorOn_) {
      if (on) glEnable(GL_SCISSOR_TEST);
      else glDisable(GL_SCISSOR_TEST);
      scissorOn_ = on;
    }
    // Just the on/off switch is mirrored; the rectangle is sent each time the scissor is wanted.
    if (on) glScissor(x, y, std::max(w, 0), std::max(h, 0));
  }

  void SetColorMask(bool on) {
    if (colorMask_ == int(on)) return;
    glColorMask(on, on, on, on);
    colorMask_ = int(on);
  }

  // Mirrored apart from state_ because Clear changes it as well. A comparison with
  // state_.depthWrite would miss that change and leave depth writing on for a draw that wants it
  // off.
  void SetDepthWrite(bool on) {
    if (depthWrite_ == int(on)) return;
    glDepthMask(on ? GL_TRUE : GL_FALSE);
    depthWrite_ = int(on);
  }

  // Sends the parts of the state that differ from the last one applied. On the first call
  // stateValid_ is still false, so nothing is assumed about what GL holds.
  void ApplyState(const RenderState& s) {
    if (!stateValid_ || s.blend != state_.blend) {
      switch (s.blend) {
        case BlendMode::Opaque: glDisable(GL_BLEND); break;
        case BlendMode::Alpha:
          glEnable(GL_BLEND);
          // Colour is mixed by the source alpha, while alpha itself adds up as coverage: 0.5 drawn
          // over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75. The colour factors would give 0.5 for it and
          // leave an off-screen target too transparent.
          glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
          break;
        case BlendMode::Premultiplied:
          glEnable(GL_BLEND);
          glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
          break;
        case BlendMode::Additive:
          glEnable(GL_BLEND);
          // The alpha factors ZERO and ONE keep the target's alpha as it was; only its colour
          // grows brighter.
          glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
          break;
        case BlendMode::Multiply:
          glEnable(GL_BLEND);
          // Source colour times the colour already there: white changes nothing, black gives
          // black. Alpha is kept, as for Additive.
          glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ZERO, GL_ONE);
          break;
      }
    }
    if (!stateValid_ || s.depthTest != state_.depthTest) {
      if (s.depthTest) glEnable(GL_DEPTH_TEST);
      else glDisable(GL_DEPTH_TEST);
    }
    if (!stateValid_ || s.depthCompare != state_.depthCompare) glDepthFunc(Compare(s.depthCompare));
    SetDepthWrite(s.depthWrite);
    SetColorMask(s.colorWrite);
    if (!stateValid_ || s.cull != state_.cull) {
      if (s.cull == CullMode::Off) {
        glDisable(GL_CULL_FACE);
      } else {
        glEnable(GL_CULL_FACE);
        glCullFace(s.cull == CullMode::Back ? GL_BACK : GL_FRONT);
      }
    }
    if (!stateValid_ || s.stencil != state_.stencil) {
      if (s.stencil) glEnable(GL_STENCIL_TEST);
      else glDisable(GL_STENCIL_TEST);
    }
    // With the test on, function and operations are sent without comparing them to the last
    // draw's. With it off they have no effect, so they are left as they are.
    if (s.stencil) {
      glStencilFunc(Compare(s.stencilCompare), s.stencilRef, s.stencilReadMask);
      glStencilOp(Op(s.stencilFail), Op(s.stencilDepthFail), Op(s.stencilPass));
      if (stencilWriteMask_ != s.stencilWriteMask) {
        glStencilMask(s.stencilWriteMask);
        stencilWriteMask_ = s.stencilWriteMask;
      }
    }
    state_ = s;
    stateValid_ = true;
  }

  GLuint Compile(GLenum type, const std::string& source, const std::string& what, std::string& log,
                 const char* defines = "") {
    GLuint s = glCreateShader(type);
    std::string full = std::string(gl_dialect::kShaderPrelude) + defines + "#line 1\n" + source;
    const char* text = full.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char buf[4096];
      glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
      log += what + ": " + buf;
      glDeleteShader(s);
      return 0;
    }
    return s;
  }

  // Looks in three places: the pass's handle, valid if this device filled it for this shader
  // version; then programCache_; and at last it builds. The handle takes the result of the later
  // two, so the following draws stop at the first.
  GLuint EnsureProgram(const Shader& shader, const ShaderPass& pass, Variant variant) {
    GpuHandle& h = variant == Variant::Instanced ? pass.instancedProgram
                   : variant == Variant::Skinned ? pass.skinnedProgram
                                                 : pass.program;
    if (h.device == generation() && h.version == shader.version) return h.name;
    // Programs are shared by every pass with the same sources (FlatLit and its transparent
    // twin, the two particle blends) and live as long as the device.
    h.kind = GpuKind::None;
    h.device = generation();
    h.version = shader.version;
    // The variant belongs in the key because its defines make a different program out of the same
    // sources.
    std::string key = std::to_string(int(variant)) + '\0' + pass.vertexSource + '\0' + pass.fragmentSource;
    if (auto it = programCache_.find(key); it != programCache_.end()) return h.name = it->second;
    // A failed build is cached as 0 as well, so a broken shader is logged once and not compiled
    // again at each draw; DrawMesh gives up when it gets 0.
    h.name = programCache_[key] = BuildProgram(shader, pass, variant);
    return h.name;
  }

  // Compiles and links one variant, then stores its active uniforms as slots in programs_, so that
  // a draw needs no lookup of uniform names in GL. Returns 0 after logging the reason when a stage
  // or the link fails.
  GLuint BuildProgram(const Shader& shader, const ShaderPass& pass, Variant variant) {
    std::string errors;
    const std::string defines = variant == Variant::Instanced
                                    ? "#define INSTANCED 1\n#define INSTANCE_VEC4S " + std::to_string(instanceVec4s_) + "\n"
                                : variant == Variant::Skinned ? "#define SKINNED 1\n"
                                                              : "";
    GLuint vs = Compile(GL_VERTEX_SHADER, pass.vertexSource, pass.vertexFile, errors, defines.c_str());
    // The defines go to the vertex stage alone; the fragment source is the same text for the three
    // variants. Both stages are compiled before either result is checked, so one log entry carries
    // the errors of both.
    GLuint fs = Compile(GL_FRAGMENT_SHADER, pass.fragmentSource, pass.fragmentFile, errors);
    if (!vs || !fs) {
      if (vs) glDeleteShader(vs);
      if (fs) glDeleteShader(fs);
      log::Error("Shader ", shader.name, " pass ", pass.name, " does not compile: ", errors);
      return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    // Bound locations take effect when the program is linked, so these calls have to come before
    // glLinkProgram.
    glBindAttribLocation(p, kPosition, "a_position");
    glBindAttribLocation(p, kNormal, "a_normal");
    glBindAttribLocation(p, kColor, "a_color");
    glBindAttribLocation(p, kUv, "a_uv");
    glBindAttribLocation(p, kBone, "a_bone");
    glLinkProgram(p);
    // This just marks the shaders: GL keeps them while they are attached and drops them with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
      char buf[4096];
      glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
      log::Error("Shader ", shader.name, " pass ", pass.name, " does not link: ", buf);
      glDeleteProgram(p);
      return 0;
    }
    if (GLuint block = glGetUniformBlockIndex(p, "Instances"); block != GL_INVALID_INDEX)
      glUniformBlockBinding(p, block, kInstanceBlock);
    ProgramInfo info;
    GLint count = 0;
    glGetProgramiv(p, GL_ACTIVE_UNIFORMS, &count);
    // glUniform1i below writes to the program in use, so the new one is put in use here.
    // currentProgram_ has to follow, or DrawMesh could skip a glUseProgram it needs.
    glUseProgram(p);
    currentProgram_ = p;
    int unit = 0;
    static const std::unordered_map<std::string, UniformKind> builtins = {
        {"u_model", UniformKind::Model}, {"u_view", UniformKind::View}, {"u_proj", UniformKind::Proj},
        {"u_viewProj", UniformKind::ViewProj}, {"u_mvp", UniformKind::Mvp}, {"u_normalMatrix", UniformKind::NormalMatrix},
        {"u_cameraPos", UniformKind::CameraPos}, {"u_time", UniformKind::Time}, {"u_screenSize", UniformKind::ScreenSize},
        {"u_lightDir", UniformKind::LightDir}, {"u_lightColor", UniformKind::LightColor},
        {"u_light2Dir", UniformKind::Light2Dir}, {"u_light2Color", UniformKind::Light2Color},
        {"u_ambient", UniformKind::Ambient}, {"u_fogColor", UniformKind::FogColor}, {"u_fogRamp", UniformKind::FogRamp},
        {"u_shadowMap", UniformKind::ShadowMap}, {"u_shadowMatrix", UniformKind::ShadowMatrix},
        {"u_shadowStrength", UniformKind::ShadowStrength}, {"u_shadowBias", UniformKind::ShadowBias},
        {"u_bones", UniformKind::Bones}, {"u_instanceStride", UniformKind::InstanceStride}};
    for (GLint i = 0; i < count; ++i) {
      char name[256];
      GLint size = 0;
      GLenum type = 0;
      glGetActiveUniform(p, GLuint(i), sizeof name, nullptr, &size, &type, name);
      std::string n = name;
      // GL reports an array by its first element, so u_bones[0] is cut to u_bones to match the
      // table. The location is still asked for by the full name.
      if (auto b = n.find('['); b != std::string::npos) n.resize(b);
      UniformSlot slot{UniformKind::Unknown, glGetUniformLocation(p, name), {}, 0, {}};
      if (slot.location < 0) continue;  // in a block (the instance records), not set one by one
      if (auto it = builtins.find(n); it != builtins.end()) {
        slot.kind = it->second;
        if (slot.kind == UniformKind::ShadowMap) glUniform1i(slot.location, kShadowUnit);
      } else if (type == GL_SAMPLER_2D) {
        slot.kind = UniformKind::ParamTexture;
        slot.param = n;
        // Units are given out in the order GL lists the samplers and stay fixed for the program,
        // so sending the unit once here is enough.
        slot.unit = unit++;
        glUniform1i(slot.location, slot.unit);
      } else if (n.ends_with("_TexelSize")) {
        // Tested before the plain types, or a vec4 with this ending would be taken for a material
        // vector. _MainTex_TexelSize loses its last 10 characters, which leaves _MainTex, the
        // texture whose size is wanted.
        slot.kind = UniformKind::ParamTexelSize;
        slot.param = n.substr(0, n.size() - 10);
      } else if (type == GL_FLOAT) {
        slot.kind = UniformKind::ParamFloat;
        slot.param = n;
      } else if (type == GL_FLOAT_VEC4) {
        slot.kind = UniformKind::ParamVector;
        slot.param = n;
      }
      // Other types, such as an integer the table does not name, get no slot and keep the value
      // they had after linking.
      if (slot.kind != UniformKind::Unknown) info.uniforms.push_back(std::move(slot));
    }
    programs_[p] = std::move(info);
    return p;
  }

  // Picks the texture for a sampler: for _MainTex the draw's own, then the material's, then the
  // built-in one that the shader's declaration names, else white; so the result is not null. hold
  // keeps the material's texture alive while the caller uses the raw pointer, and a later call
  // with the same hold may let it go.
  const Texture* TextureFor(const std::string& param, const Material& material, const Shader& shader,
                            const DrawSettings& settings, std::shared_ptr<Texture>& hold) {
    if (param == "_MainTex" && settings.mainTexture) return settings.mainTexture;
    hold = material.GetTexture(param);
    if (hold) return hold.get();
    const ShaderParam* decl = shader.FindParam(param);
    // The shader being drawn need not be the material's own, so the material's is asked when the
    // first does not declare the parameter.
    if (!decl && material.shader()) decl = material.shader()->FindParam(param);
    std::string_view fallback = decl ? std::string_view(decl->defaultTexture) : std::string_view("white");
    return Builtin(fallback);
  }

  // Makes a 1 x 1 texture for a name at its first request and keeps it with the device; a name not
  // listed gives white. They are held by unique_ptr, so pointers already handed out stay good when
  // the vector grows.
  const Texture* Builtin(std::string_view name) {
    for (auto& [n, t] : builtins_)
      if (n == name) return t.get();
    Color c = name == "black" ? Color(0, 0, 0, 1) : name == "grey" ? Color(0.5f, 0.5f, 0.5f, 1)
              : name == "normal" ? Color(0.5f, 0.5f, 1, 1) : Color::White();
    builtins_.emplace_back(std::string(name), std::make_unique<Texture>(1, 1, c));
    return builtins_.back().second.get();
  }

  // Goes through the program's slots and sends each from its source, by SendUniform for values and
  // BindDrawTexture for textures. The program has to be in use already, and bones has to hold
  // boneCount matrices.
  void SetUniforms(ProgramInfo& info, const Material& material, const Shader& shader, const DrawUniforms& u,
                   const DrawSettings& settings, const Mat4* bones, int boneCount, int instanceStride) {
    std::shared_ptr<Texture> hold;
    auto matrix4 = [this](UniformSlot& s, const Mat4* m, int count = 1) {
      SendUniform(s, glm::value_ptr(m[0]), size_t(count) * 16,
                  [&] { glUniformMatrix4fv(s.location, count, GL_FALSE, glm::value_ptr(m[0])); });
    };
    auto vec3 = [this](UniformSlot& s, const Vec3& v) {
      SendUniform(s, glm::value_ptr(v), 3, [&] { glUniform3fv(s.location, 1, glm::value_ptr(v)); });
    };
    auto vec2 = [this](UniformSlot& s, const Vec2& v) {
      SendUniform(s, glm::value_ptr(v), 2, [&] { glUniform2f(s.location, v.x, v.y); });
    };
    auto vec4 = [this](UniformSlot& s, const Vec4& v) {
      SendUniform(s, glm::value_ptr(v), 4, [&] { glUniform4f(s.location, v.x, v.y, v.z, v.w); });
    };
    auto scalar = [this](UniformSlot& s, float v) {
      SendUniform(s, &v, 1, [&] { glUniform1f(s.location, v); });
    };
    for (UniformSlot& s : info.uniforms) {
      switch (s.kind) {
        case UniformKind::Model: matrix4(s, &u.model); break;
        case UniformKind::View: matrix4(s, &u.view); break;
        case UniformKind::Proj: matrix4(s, &u.proj); break;
        case UniformKind::ViewProj: matrix4(s, &u.viewProj); break;
        case UniformKind::Mvp: {
          const Mat4 mvp = u.viewProj * u.model;
          matrix4(s, &mvp);
          break;
        }
        case UniformKind::NormalMatrix: {
          // The inverse transpose keeps normals at right angles to a surface that is scaled
          // unevenly: with x scaled by 2, a normal's x is halved and not doubled.
          const glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(u.model)));
          SendUniform(s, glm::value_ptr(n), 9, [&] { glUniformMatrix3fv(s.location, 1, GL_FALSE, glm::value_ptr(n)); });
          break;
        }
        case UniformKind::CameraPos: vec3(s, u.cameraPos); break;
        case UniformKind::Time: scalar(s, u.time); break;
        case UniformKind::ScreenSize: vec2(s, u.screenSize); break;
        case UniformKind::LightDir: vec3(s, u.lightDir); break;
        case UniformKind::LightColor: vec3(s, u.lightColor); break;
        case UniformKind::Light2Dir: vec3(s, u.light2Dir); break;
        case UniformKind::Light2Color: vec3(s, u.light2Color); break;
        case UniformKind::Ambient: vec3(s, u.ambient); break;
        case UniformKind::FogColor: vec3(s, u.fogColor); break;
        case UniformKind::FogRamp: {
          // Fog rises from 0 at the start distance to 1 at the end: per unit of distance, and at 0.
          const float span = u.fogRange.y - u.fogRange.x;
          // A fog range of 20 to 120 has a span of 100 and gives (0.01, -0.2), so distance 70
          // comes to 0.7 - 0.2 = 0.5. A zero or negative span sends (0, 0), a ramp that stays at
          // 0, and avoids the division.
          vec2(s, span > 1e-6f ? Vec2(1.0f / span, -u.fogRange.x / span) : Vec2(0.0f, 0.0f));
          break;
        }
        case UniformKind::ShadowMap: BindDrawTexture(kShadowUnit, shadowTexture_); break;
        case UniformKind::ShadowMatrix: matrix4(s, &u.shadowMatrix); break;
        case UniformKind::ShadowStrength: scalar(s, shadowSize_ > 1 ? u.shadowStrength : 0.0f); break;
        case UniformKind::ShadowBias: scalar(s, u.shadowBias); break;
        // Matrices past kMaxSkinBones are not sent.
        case UniformKind::Bones: matrix4(s, bones, std::min(boneCount, kMaxSkinBones)); break;
        case UniformKind::InstanceStride: {
          const float stride = float(instanceStride);
          // Remembered as a float like the other values but sent as an integer, the type the
          // shader declares. DrawMesh lets no stride above 4096 through, which a float holds
          // exactly.
          SendUniform(s, &stride, 1, [&] { glUniform1i(s.location, instanceStride); });
          break;
        }
        case UniformKind::ParamFloat: scalar(s, material.GetFloat(s.param)); break;
        case UniformKind::ParamVector: vec4(s, material.GetVector(s.param)); break;
        case UniformKind::ParamTexture: {
          const Texture* t = TextureFor(s.param, material, shader, settings, hold);
          // Uploading binds on a unit of its own, so it comes before this unit's binding.
          BindDrawTexture(s.unit, EnsureTexture(*t));
          break;
        }
        case UniformKind::ParamTexelSize: {
          const Texture* t = TextureFor(s.param, material, shader, settings, hold);
          // A 256 x 128 texture gives (0.00390625, 0.0078125, 256, 128). Sizes are raised to at
          // least 1 so that an empty texture causes no division by zero.
          const float w = float(std::max(t->width(), 1)), h = float(std::max(t->height(), 1));
          vec4(s, Vec4(1 / w, 1 / h, w, h));
          break;
        }
        case UniformKind::Unknown: break;
      }
    }
  }

  // Acts on the texture bound to the active unit, so the caller has to have bound t just before.
  void Sampling(const Texture& t) const {
    // A render texture has its base level alone, and with a mipmap filter GL would treat it as
    // incomplete and not sample its picture.
    bool mips = t.mipmaps && !t.isRenderTexture();
    GLint mag = t.filter == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    GLint min = mips ? (t.filter == FilterMode::Point ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR) : mag;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    GLint wrap = t.wrap == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (maxAnisotropy_ > 1)
      glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                      std::clamp(float(t.anisoLevel), 1.0f, maxAnisotropy_));
  }

  // Returns a GL name holding the texture's present pixels, uploading them when the handle is from
  // another device or an older version. A render texture has its pixels from drawing, so it just
  // gets its GL objects made.
  GLuint EnsureTexture(const Texture& t) {
    if (t.isRenderTexture()) {
      EnsureRenderTexture(const_cast<RenderTexture&>(static_cast<const RenderTexture&>(t)));
      return t.gpu().name;
    }
    GpuHandle& h = t.gpu();
    if (h.device == generation() && h.version == t.version() && h.name) return h.name;
    // A name from another device means nothing to this one, so it is dropped without a delete
    // call, which could hit an unrelated texture.
    if (h.device != generation()) h.name = 0;
    h.kind = GpuKind::Texture;
    h.device = generation();
    if (!t.readable()) {
      // Pixels were dropped after an earlier upload to this device; nothing new to send.
      if (h.name) return h.name;
      return EnsureTexture(*Builtin("white"));
    }
    if (!h.name) glGenTextures(1, &h.name);
    BindTexture(kUploadUnit, h.name);
    // The rows have no padding. With GL's default alignment of 4, an Alpha8 row of 5 pixels would
    // be read as 8 bytes and the picture would come out slanted.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Alpha8: one byte a pixel, read by shaders as white with that alpha (the swizzle, set one
    // channel at a time as GLES 3 has it, is reset for RGBA in case the name held alpha before;
    // without swizzles it goes up as white luminance with alpha).
    const bool alpha = t.format() == TextureFormat::Alpha8;
    if (gl_dialect::kTextureSwizzle || !alpha) {
      glTexImage2D(GL_TEXTURE_2D, 0, alpha ? GL_R8 : GL_RGBA8, t.width(), t.height(), 0, alpha ? GL_RED : GL_RGBA,
                   GL_UNSIGNED_BYTE, t.pixels().data());
    } else {
      // The buffer starts as 255 throughout, then each second byte takes an alpha: pixels 10, 20
      // become 255, 10, 255, 20.
      std::vector<uint8_t> whiteAlpha(t.pixels().size() * 2, 255);
      for (size_t i = 0; i < t.pixels().size(); ++i) whiteAlpha[i * 2 + 1] = t.pixels()[i];
      glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE_ALPHA, t.width(), t.height(), 0, GL_LUMINANCE_ALPHA,
                   GL_UNSIGNED_BYTE, whiteAlpha.data());
    }
    if (gl_dialect::kTextureSwizzle) {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, alpha ? GL_ONE : GL_RED);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, alpha ? GL_ONE : GL_GREEN);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, alpha ? GL_ONE : GL_BLUE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, alpha ? GL_RED : GL_ALPHA);
    }
    Sampling(t);
    // The smaller levels are computed from level 0, so this has to follow the upload.
    if (t.mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    h.version = t.version();
    h.width = t.width();
    h.height = t.height();
    const_cast<Texture&>(t).OnUploaded();
    return h.name;
  }

  // Makes colour texture, framebuffer and depth buffer as one set, and makes the whole set anew
  // when device, size or version has changed. New storage has no defined contents, so what was
  // drawn before a change is lost.
  void EnsureRenderTexture(RenderTexture& rt) {
    GpuHandle& color = rt.gpu();
    GpuHandle& fbo = rt.framebuffer();
    GpuHandle& depth = rt.depthBuffer();
    if (color.device == generation() && fbo.name && color.width == rt.width() && color.height == rt.height() &&
        color.version == rt.version())
      return;
    // Released before the kinds and devices are written below: Release compares the handle's old
    // device with the current one, and Free chooses the delete call by the old kind.
    color.Release();
    fbo.Release();
    depth.Release();
    color.kind = GpuKind::Texture;
    fbo.kind = GpuKind::Framebuffer;
    depth.kind = GpuKind::Renderbuffer;
    color.device = fbo.device = depth.device = generation();
    glGenTextures(1, &color.name);
    BindTexture(kUploadUnit, color.name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rt.width(), rt.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    Sampling(rt);
    glGenFramebuffers(1, &fbo.name);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo.name);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color.name, 0);
    if (rt.depth() > 0) {
      glGenRenderbuffers(1, &depth.name);
      glBindRenderbuffer(GL_RENDERBUFFER, depth.name);
      // A depth of 24 or more also brings 8 stencil bits; 1 to 23 gives 16 bits of depth and no
      // stencil, and 0 attaches no depth buffer.
      if (rt.depth() >= 24) {
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, rt.width(), rt.height());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth.name);
      } else {
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, rt.width(), rt.height());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth.name);
      }
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      log::Error("Render texture ", rt.width(), "x", rt.height(), " framebuffer incomplete");
    color.width = rt.width();
    color.height = rt.height();
    color.version = rt.version();
  }

  // Uploads a mesh whose device or version has changed: the vertex arrays go one behind another
  // into one buffer, the indices into a second, and the vertex array object records the layout. It
  // is bound before the index buffer, because it records that binding too.
  bool EnsureMesh(const Mesh& m) {
    GpuHandle& h = m.gpu();
    if (h.device == generation() && h.version == m.version() && h.extra2) return true;
    // Names from another device are forgotten, and the capacities with them, or a new buffer
    // without storage would pass for one large enough.
    if (h.device != generation())
      h.name = h.extra = h.extra2 = h.extra3 = 0, h.capacity = h.indexCapacity = 0, h.extra3Version = 0;
    h.kind = GpuKind::Mesh;
    h.device = generation();
    std::string why;
    if (!m.Validate(why)) {
      if (h.version != m.version()) log::Error("Mesh not drawn: ", why);
      h.version = m.version();
      return false;
    }
    if (!h.extra2) glGenVertexArrays(1, &h.extra2);
    if (!h.name) glGenBuffers(1, &h.name);
    if (!h.extra) glGenBuffers(1, &h.extra);
    glBindVertexArray(h.extra2);
    const size_t n = m.positions.size();
    const size_t posBytes = n * sizeof(Vec3), nrmBytes = m.normals.size() * sizeof(Vec3),
                 colBytes = m.colors.size() * sizeof(Color), uvBytes = m.uvs.size() * sizeof(Vec2),
                 boneBytes = m.boneIndices.size() * sizeof(float);
    const size_t total = posBytes + nrmBytes + colBytes + uvBytes + boneBytes;
    const GLenum usage = m.dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW;
    glBindBuffer(GL_ARRAY_BUFFER, h.name);
    // A dynamic mesh keeps its buffer size while the data fits: with 4000 bytes held, 3000 new
    // ones keep 4000, while 5000 grow it to 5000. Fresh storage lets the GPU finish with the old
    // one without holding up the upload.
    if (m.dynamic && total <= h.capacity) {
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(h.capacity), nullptr, usage);  // orphan, keep the size
    } else {
      glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(total), nullptr, usage);
      h.capacity = total;
    }
    size_t offset = 0;
    // Writes one array behind the last and points its attribute at it: 100 vertices with positions
    // and uvs fill bytes 0 to 1199 and 1200 to 1999. An empty array is switched off, since the
    // vertex array may have it on from an earlier version of the mesh, and DrawMesh's constant
    // takes its place.
    auto section = [&](GLuint attr, const void* data, size_t bytes, GLint comps) {
      if (!bytes) {
        glDisableVertexAttribArray(attr);
        return;
      }
      glBufferSubData(GL_ARRAY_BUFFER, GLintptr(offset), GLsizeiptr(bytes), data);
      glEnableVertexAttribArray(attr);
      glVertexAttribPointer(attr, comps, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<const void*>(offset));
      offset += bytes;
    };
    section(kPosition, m.positions.data(), posBytes, 3);
    section(kNormal, m.normals.data(), nrmBytes, 3);
    section(kColor, m.colors.data(), colBytes, 4);
    section(kUv, m.uvs.data(), uvBytes, 2);
    section(kBone, m.boneIndices.data(), boneBytes, 1);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, h.extra);
    const size_t ib = m.indices.size() * sizeof(uint32_t);
    if (m.dynamic && ib <= h.indexCapacity) {
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(h.indexCapacity), nullptr, usage);
      glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(ib), m.indices.data());
    } else {
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(ib), m.indices.data(), usage);
      h.indexCapacity = ib;
    }
    h.version = m.version();
    return true;
  }

  // Binds the mesh's position-only index buffer, made once per mesh version; dynamic meshes
  // change too often for it to pay.
  bool BindPositionIndices(const Mesh& m) {
    // On false nothing has been bound, and the draw goes on with the ordinary indices.
    if (m.dynamic || m.topology != MeshTopology::Triangles) return false;
    GpuHandle& h = m.gpu();
    if (!h.extra3) glGenBuffers(1, &h.extra3);
    // The element buffer binding is stored in the bound vertex array, so DrawMesh has to have
    // bound this mesh's own before calling.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, h.extra3);
    if (h.extra3Version != m.version()) {
      const std::vector<uint32_t> indices = m.PositionIndices();
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(), GL_STATIC_DRAW);
      h.extra3Version = m.version();
    }
    return true;
  }

  GLuint emptyVao_ = 0;
  GLuint instanceBuffer_ = 0;
  int instanceVec4s_ = 1024;  // the Instances block's length
  GLuint samplesQuery_ = 0;
  // The fragment shader's runs, where the driver counts them (GL_ARB_pipeline_statistics_query).
  static constexpr GLenum kFragmentShaderInvocations = 0x82F4;
  bool pipelineStatistics_ = false;
  GLuint fragmentsQuery_ = 0;
  bool countingSamples_ = false;
  // 0 means nothing bound, or a binding that has to be sent again.
  GLuint bound_[kUnits] = {};  // the texture each unit holds
  int activeUnit_ = 0;
  bool stateCache_ = true;
  GLuint screenFbo_ = 0;
  GLuint shadowFbo_ = 0, shadowTexture_ = 0;
  int shadowSize_ = 0;
  bool shadowSoft_ = true;
  int targetW_ = 0, targetH_ = 0;
  int viewport_[4] = {0, 0, 0, 0};
  bool scissorOn_ = false;
  bool rowClip_ = false;
  int rowClipFirst_ = 0, rowClipCount_ = 0;
  // -1 means not known yet; it equals neither 0 nor 1, so the first setting is sent whatever it
  // is.
  int colorMask_ = -1, depthWrite_ = -1;
  int stencilWriteMask_ = -1;
  float maxAnisotropy_ = 1;  // 1: the GPU has no anisotropic filtering
  RenderState state_;
  bool stateValid_ = false;
  GLuint currentProgram_ = 0;
  std::unordered_map<GLuint, ProgramInfo> programs_;
  std::unordered_map<std::string, GLuint> programCache_;
  std::vector<std::pair<std::string, std::unique_ptr<Texture>>> builtins_;
  int reportedErrors_ = 0;
};

}  // namespace

// Null without a current GL context: the constructor makes GL calls at once, so the window's
// context has to exist first.
std::unique_ptr<GpuDevice> MakeGlDevice() {
  if (!SDL_GL_GetCurrentContext()) return nullptr;
  return std::make_unique<GlDevice>();
}

}  // namespace engine
