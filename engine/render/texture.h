#pragma once
// Textures: RGBA8 images made from .png files or from pixels at run time, one-byte alpha images
// (glyphs), and render textures that cameras and blits draw into. The GPU copy is refreshed
// whenever version() moves on.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/gpu_handle.h"

namespace engine {

enum class FilterMode { Point, Bilinear };
enum class WrapMode { Clamp, Repeat };
// Rgba8: four bytes a pixel. Alpha8: one byte a pixel, the coverage, sampled as white with that
// alpha (1, 1, 1, a), a quarter of the memory for what only masks (glyphs).
enum class TextureFormat { Rgba8, Alpha8 };

class Texture {
 public:
  static constexpr std::string_view kAssetName = "Texture";

  Texture() = default;
  // A width x height image, every pixel `fill`; the pixels stay readable. An Alpha8 image keeps
  // only fill's alpha.
  Texture(int width, int height, Color fill = Color::Clear(), TextureFormat format = TextureFormat::Rgba8);
  virtual ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // Decodes a PNG, JPEG, .qoi file (the fast format the build makes for the atlas) or .qoiz (the
  // same in a zlib stream, what the build ships) into RGBA.
  // Null with a reason on failure.
  // keepPixels = false drops the CPU copy once it has been uploaded.
  static std::shared_ptr<Texture> LoadImage(const std::string& file, std::string& error, bool keepPixels = true);
  static std::shared_ptr<Texture> FromPixels(int width, int height, std::vector<uint8_t> rgba);

  int width() const { return width_; }
  int height() const { return height_; }
  Vec2 size() const { return {float(width_), float(height_)}; }
  TextureFormat format() const { return format_; }
  int bytesPerPixel() const { return format_ == TextureFormat::Alpha8 ? 1 : 4; }

  FilterMode filter = FilterMode::Bilinear;
  WrapMode wrap = WrapMode::Clamp;
  bool mipmaps = false;
  // Anisotropic filtering, 1 (off) to 16; used where the GPU offers it, capped at its limit.
  int anisoLevel = 1;
  // Drop the CPU pixels after the next upload (memory on phones).
  bool keepPixels = true;

  // CPU pixels, rows bottom row first (GL order), bytesPerPixel() each (RGBA, or alpha alone).
  // Empty once dropped or for render textures.
  bool readable() const { return !pixels_.empty(); }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  // Replaces the whole image (any size) with RGBA pixels, making it Rgba8; bumps the version.
  void SetPixels(int width, int height, std::vector<uint8_t> rgba);
  // Single pixels (x right, y up from the bottom); an Alpha8 image stores the alpha and reads
  // back white. Changes need Apply() to reach the GPU.
  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color c);
  void Apply() { ++version_; }
  // Moves on whenever the pixels or the sampling settings change; the back end re-uploads.
  uint64_t version() const { return version_; }

  virtual bool isRenderTexture() const { return false; }

  // The frames something drew with this texture: a camera that renders into it draws only
  // while it is shown (the interface marks it while building, the renderer as it draws).
  void MarkShown(uint64_t frame) const { shownFrame_ = frame; }
  bool ShownSince(uint64_t frame) const { return shownFrame_ != kNeverShown && shownFrame_ >= frame; }

  // Back-end state (the GL texture name and the version it holds).
  GpuHandle& gpu() const { return gpu_; }
  // Called by the back end after uploading: drops the pixels unless keepPixels.
  void OnUploaded();

 protected:
  int width_ = 0, height_ = 0;
  TextureFormat format_ = TextureFormat::Rgba8;
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 1;
  mutable GpuHandle gpu_;

 private:
  static constexpr uint64_t kNeverShown = ~0ull;
  mutable uint64_t shownFrame_ = kNeverShown;
};

// A texture the GPU draws into: a colour image usable as a Texture, with an optional
// depth(-stencil) buffer. Content form: "Textures/Preview.rendertexture.json"
//   {"width": 256, "height": 256, "depth": 24, "filter": "Bilinear"}
class RenderTexture : public Texture {
 public:
  static constexpr std::string_view kAssetName = "RenderTexture";

  // depthBits: 0 (none), 16 or 24 (24 comes with an 8-bit stencil).
  RenderTexture(int width, int height, int depthBits = 24);
  ~RenderTexture() override;

  bool isRenderTexture() const override { return true; }
  int depth() const { return depthBits_; }
  // Changes the size; the GPU buffers are remade at the next use.
  void Resize(int width, int height);

  // A pooled render texture of that size and depth, reused across frames; hand it back with
  // ReleaseTemporary. Needs a running engine with the render module.
  static std::shared_ptr<RenderTexture> GetTemporary(int width, int height, int depthBits = 0);
  static void ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture);

  // Back-end state of the framebuffer and depth buffer (the colour image is gpu()).
  GpuHandle& framebuffer() const { return framebuffer_; }
  GpuHandle& depthBuffer() const { return depthBuffer_; }

 private:
  int depthBits_;
  mutable GpuHandle framebuffer_;
  mutable GpuHandle depthBuffer_;
};

// The pool behind RenderTexture::GetTemporary: free textures of a matching size are reused;
// ones unused for a few frames are dropped.
class RenderTexturePool {
 public:
  std::shared_ptr<RenderTexture> Get(int width, int height, int depthBits);
  void Release(const std::shared_ptr<RenderTexture>& texture);
  // Called once a frame: drops textures free for more than `maxIdleFrames` frames.
  void EndFrame(int maxIdleFrames = 8);
  size_t size() const { return entries_.size(); }
  size_t inUse() const;
  void Clear() { entries_.clear(); }

 private:
  struct Entry {
    std::shared_ptr<RenderTexture> texture;
    bool used = false;
    int idleFrames = 0;
  };
  std::vector<Entry> entries_;
};

}  // namespace engine
