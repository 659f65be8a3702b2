/*
 * Keeps track of the one current GPU device and supplies a device that draws nothing and just
 * counts draw calls. Constructing a device makes it current and gives it the next generation
 * number, starting at 1. GpuHandle::Release compares that number with the handle's own before
 * asking the device to free anything, so names left from a device that is gone are merely
 * forgotten.
 */
#include "engine/render/device.h"

#include "engine/render/material.h"

namespace engine {

namespace {
GpuDevice* g_device = nullptr;
uint64_t g_generation = 0;

class NullDevice final : public GpuDevice {
 public:
  bool isNull() const override { return true; }
  void BindTarget(RenderTexture*, int, int) override {}
  void BindShadowTarget(int, bool) override {}
  void SetViewport(int, int, int, int) override {}
  void Clear(bool, const Color&, bool, bool) override {}
  void Draw(const Mesh&, const Shader&, int, const Material&, const RenderState&, const DrawUniforms&,
            const DrawSettings&) override {
    ++counters_.drawCalls;
  }
  void DrawInstances(const Mesh&, const Shader&, int, const Material&, const RenderState&, const DrawUniforms&,
                     const DrawSettings&, const Vec4*, int, int) override {
    ++counters_.drawCalls;
  }
  void Free(GpuHandle& h) override {
    h.name = h.extra = h.extra2 = h.extra3 = 0;
    h.version = h.extra3Version = 0;
  }
};
}  // namespace

GpuDevice::GpuDevice() : generation_(++g_generation) { g_device = this; }

GpuDevice::~GpuDevice() {
  // A newer device may have become current in the meantime, and it has to stay so.
  if (g_device == this) g_device = nullptr;
}

GpuDevice* GpuDevice::Current() { return g_device; }

void GpuDevice::Shutdown() {
  if (g_device == this) g_device = nullptr;
}

void GpuHandle::Release() {
  if (GpuDevice* d = GpuDevice::Current(); d && device == d->generation() && (name || extra || extra2 || extra3)) d->Free(*this);
  name = extra = extra2 = extra3 = 0;
  version = extra3Version = 0;
  device = 0;
  width = height = 0;
  capacity = indexCapacity = 0;
}

std::unique_ptr<GpuDevice> MakeNullDevice() { return std::make_unique<NullDevice>(); }

}  // namespace engine
