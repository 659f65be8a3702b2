#pragma once
// What a back end keeps inside a resource: object names and the resource version they hold.
// Resources release their names through the device that made them, if it is still running.

#include <cstddef>
#include <cstdint>

namespace engine {

enum class GpuKind : uint8_t { None, Texture, Mesh, Program, Framebuffer, Renderbuffer };

struct GpuHandle {
  GpuKind kind = GpuKind::None;
  uint32_t name = 0;          // GL object name; 0 when none
  uint32_t extra = 0;         // second and third names (a mesh's buffers)
  uint32_t extra2 = 0;
  uint32_t extra3 = 0;        // a mesh's index buffer for position-only draws, and its version
  uint64_t extra3Version = 0;
  uint64_t version = 0;       // the resource version uploaded; 0 when never
  uint64_t device = 0;        // the device generation that made the names
  int width = 0, height = 0;  // the size the names were made with
  size_t capacity = 0;        // buffer sizes, for in-place updates of dynamic meshes
  size_t indexCapacity = 0;

  GpuHandle() = default;
  GpuHandle(const GpuHandle&) = delete;
  GpuHandle& operator=(const GpuHandle&) = delete;
  // Moving hands the names over (a mesh or texture moved into place keeps its GPU copy).
  GpuHandle(GpuHandle&& other) noexcept { Take(other); }
  GpuHandle& operator=(GpuHandle&& other) noexcept {
    if (this != &other) {
      Release();
      Take(other);
    }
    return *this;
  }
  ~GpuHandle() { Release(); }
  // Frees the names now (if their device is still running) and forgets them.
  void Release();

 private:
  void Take(GpuHandle& o) noexcept {
    kind = o.kind;
    name = o.name;
    extra = o.extra;
    extra2 = o.extra2;
    extra3 = o.extra3;
    extra3Version = o.extra3Version;
    version = o.version;
    device = o.device;
    width = o.width;
    height = o.height;
    capacity = o.capacity;
    indexCapacity = o.indexCapacity;
    o.name = o.extra = o.extra2 = o.extra3 = 0;
    o.version = o.device = o.extra3Version = 0;
  }
};

}  // namespace engine
