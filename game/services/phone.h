#pragma once
// The screen and device, measured once per run: the reference size, the factors that turn screen
// pixels into reference units, and the performance tier.

#include <string>

#include "engine/core/math.h"

namespace lockup {

enum class PhoneLevel { Little = 0, Worse = 1, Mid = 2, Good = 3 };

// What the measurement reads.
struct DeviceFacts {
  int width = 720;
  int height = 1280;
  float dpi = 0;
  int graphicsMemoryMB = 1024;
  int apiLevel = 26;
  std::string model;
};

class Phone {
 public:
  static inline bool IsLandScape = true;
  static inline float XScale = 1, YScale = 1;
  static inline float ScaledWidth = 1280, ScaledHeight = 720;
  static inline PhoneLevel Level = PhoneLevel::Worse;
  static inline bool IsSupprotStencil = true;
  static inline bool hasInit = false;
  static inline float dpiScale = 1;

  // Measures the running engine's screen and device once; later calls do nothing.
  static void Init();
  // The measurement itself, from given facts (resets the values first).
  static void Measure(const DeviceFacts& facts);
  // Back to the values before any measurement (a new run in the same process).
  static void Reset();
  static engine::Vec2 ScaleVector2(engine::Vec2 delta) { return {delta.x * XScale, delta.y * YScale}; }
  // The analytics name of a tier.
  static const char* TierName(PhoneLevel level);
};

}  // namespace lockup
