/*
 * Keeps images as bytes on the CPU and describes render textures, whose pixels live only on the
 * GPU. Loaded files end in FromPixels and SetPixels, which moves the version on so that the back
 * end uploads again; OnUploaded may then drop the CPU copy. Temporary render textures come from
 * the render system's pool, which lends them out by size and depth, takes them back through
 * Release and ages the free ones in EndFrame.
 */
#include "engine/render/texture.h"

#include <algorithm>
#include <cmath>

#include "engine/content/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/qoi.h"
#include "engine/render/render_system.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb/stb_image.h>

namespace engine {

namespace {
// Clamps before scaling, so out-of-range colours saturate instead of wrapping round in the byte:
// 1.5 gives 255, and 0.5 gives 127.5, rounded to 128.
uint8_t ToByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

Texture::Texture(int width, int height, Color fill, TextureFormat format) {
  // A negative size becomes 0, which leaves an image without pixels instead of a huge size_t
  // product below.
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  format_ = format;
  const int bpp = bytesPerPixel();
  const uint8_t px[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
  if (format_ == TextureFormat::Alpha8) {
    pixels_.assign(size_t(width_) * size_t(height_), px[3]);
  } else {
    pixels_.resize(size_t(width_) * size_t(height_) * size_t(bpp));
    for (size_t i = 0; i < pixels_.size(); i += 4) std::copy(px, px + 4, pixels_.data() + i);
  }
  gpu_.kind = GpuKind::Texture;
}

Texture::~Texture() = default;

std::shared_ptr<Texture> Texture::LoadImage(const std::string& file, std::string& error, bool keepPixels) {
  if (file.ends_with(".qoi") || file.ends_with(".qoiz")) {
    std::string bytes;
    if (!ReadFile(file, bytes, error)) return nullptr;
    if (file.ends_with(".qoiz")) {  // the quick format in a zlib stream
      int size = 0;
      char* inflated = stbi_zlib_decode_malloc(bytes.data(), int(bytes.size()), &size);
      if (!inflated) {
        const char* why = stbi_failure_reason();
        error = std::string("not a readable image (its zlib stream: ") + (why ? why : "unknown reason") + ")";
        return nullptr;
      }
      // The inflated buffer carries its length in size and belongs to stb, so it is copied out and
      // then freed with stb's own call.
      bytes.assign(inflated, size_t(size));
      stbi_image_free(inflated);
    }
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!qoi::Decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), rgba, w, h, error, true)) {
      error = "not a readable image (" + error + ")";
      return nullptr;
    }
    auto tex = FromPixels(w, h, std::move(rgba));
    tex->keepPixels = keepPixels;
    return tex;
  }
  int w = 0, h = 0, channels = 0;
  // The flag holds for the calling thread only, so it is set before each load, whichever thread
  // that runs on.
  stbi_set_flip_vertically_on_load_thread(1);  // GL order: bottom row first
  // The last argument makes stb expand every file to four bytes a pixel; channels receives the
  // file's own count and is not used.
  stbi_uc* data = stbi_load(file.c_str(), &w, &h, &channels, 4);
  if (!data) {
    const char* why = stbi_failure_reason();
    error = std::string("not a readable image (") + (why ? why : "unknown reason") + ")";
    return nullptr;
  }
  std::vector<uint8_t> rgba(data, data + size_t(w) * size_t(h) * 4);
  stbi_image_free(data);
  auto tex = FromPixels(w, h, std::move(rgba));
  tex->keepPixels = keepPixels;
  return tex;
}

std::shared_ptr<Texture> Texture::FromPixels(int width, int height, std::vector<uint8_t> rgba) {
  auto tex = std::make_shared<Texture>();
  tex->SetPixels(width, height, std::move(rgba));
  return tex;
}

void Texture::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  // Makes the buffer fit the size: a 2 x 2 image needs 16 bytes, so missing ones become
  // transparent black and extra ones are cut. GetPixel and SetPixel index without checking the
  // buffer's length and rely on this.
  rgba.resize(size_t(width_) * size_t(height_) * 4, 0);
  format_ = TextureFormat::Rgba8;
  pixels_ = std::move(rgba);
  gpu_.kind = GpuKind::Texture;
  ++version_;
}

Color Texture::GetPixel(int x, int y) const {
  if (pixels_.empty() || width_ == 0 || height_ == 0) return Color::Clear();
  // Reads outside the image give the nearest edge pixel, while SetPixel ignores writes there.
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  const size_t at = size_t(y) * size_t(width_) + size_t(x);
  if (format_ == TextureFormat::Alpha8) return {1, 1, 1, pixels_[at] / 255.0f};
  const uint8_t* p = pixels_.data() + at * 4;
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || pixels_.empty()) return;
  const size_t at = size_t(y) * size_t(width_) + size_t(x);
  if (format_ == TextureFormat::Alpha8) {
    pixels_[at] = ToByte(c.a);
    return;
  }
  uint8_t* p = pixels_.data() + at * 4;
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  p[3] = ToByte(c.a);
}

// The version stays as it is, so dropping the pixels does not ask for another upload. Afterwards
// GetPixel returns clear and SetPixel does nothing until SetPixels brings a new image.
void Texture::OnUploaded() {
  if (!keepPixels) {
    pixels_.clear();
    // clear() alone would keep the capacity allocated.
    pixels_.shrink_to_fit();
  }
}

// The size is at least 1 x 1, where a plain Texture may be empty. pixels_ is never filled here, so
// readable() is false.
RenderTexture::RenderTexture(int width, int height, int depthBits) : depthBits_(depthBits) {
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  gpu_.kind = GpuKind::Texture;
  framebuffer_.kind = GpuKind::Framebuffer;
  depthBuffer_.kind = GpuKind::Renderbuffer;
}

RenderTexture::~RenderTexture() {
  framebuffer_.Release();
  depthBuffer_.Release();
}

void RenderTexture::Resize(int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  // Compared after clamping, so asking for the same size again keeps the version and the GPU
  // buffers.
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  ++version_;
}

std::shared_ptr<RenderTexture> RenderTexture::GetTemporary(int width, int height, int depthBits) {
  // Without a current engine or its render system the caller gets a texture of its own outside the
  // pool, freed with its last pointer.
  if (!Engine::HasCurrent()) return std::make_shared<RenderTexture>(width, height, depthBits);
  auto* rs = Engine::Current().Find<RenderSystem>();
  if (!rs) return std::make_shared<RenderTexture>(width, height, depthBits);
  return rs->temporaries().Get(width, height, depthBits);
}

void RenderTexture::ReleaseTemporary(const std::shared_ptr<RenderTexture>& texture) {
  if (!texture || !Engine::HasCurrent()) return;
  if (auto* rs = Engine::Current().Find<RenderSystem>()) rs->temporaries().Release(texture);
}

std::shared_ptr<RenderTexture> RenderTexturePool::Get(int width, int height, int depthBits) {
  // Clamped as the RenderTexture constructor does; otherwise a request for 0 x 0 would never match
  // the 1 x 1 texture made for it, and each call would add another entry.
  width = std::max(width, 1);
  height = std::max(height, 1);
  for (auto& e : entries_)
    if (!e.used && e.texture->width() == width && e.texture->height() == height && e.texture->depth() == depthBits) {
      e.used = true;
      e.idleFrames = 0;
      return e.texture;
    }
  entries_.push_back({std::make_shared<RenderTexture>(width, height, depthBits), true, 0});
  return entries_.back().texture;
}

// Finds the entry by pointer and only marks it free. The pool keeps its reference, and the next
// matching Get may lend the same texture to someone else, so the caller must stop using it.
void RenderTexturePool::Release(const std::shared_ptr<RenderTexture>& texture) {
  for (auto& e : entries_)
    if (e.texture == texture) {
      if (!e.used) log::Warn("A temporary render texture was released twice");
      e.used = false;
      e.idleFrames = 0;
      return;
    }
  log::Warn("ReleaseTemporary got a render texture that is not a temporary");
}

// Ages the free textures first, then drops those past the limit: with 8, a texture goes on the
// ninth call in a row that finds it free. Lent ones are neither aged nor dropped.
void RenderTexturePool::EndFrame(int maxIdleFrames) {
  for (auto& e : entries_)
    if (!e.used) ++e.idleFrames;
  std::erase_if(entries_, [&](const Entry& e) { return !e.used && e.idleFrames > maxIdleFrames; });
}

size_t RenderTexturePool::inUse() const {
  return size_t(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return e.used; }));
}

}  // namespace engine
