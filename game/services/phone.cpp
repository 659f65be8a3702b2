/*
 * Measures the screen and device into static values that hold for the whole run. Init gathers the
 * facts and Measure computes from them alone, starting from Reset, so a repeated measurement never
 * builds on old results.
 */
#include "game/services/phone.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "game/services/flurry.h"
#include "game/services/platform.h"
#include "game/services/quality.h"

namespace lockup {

void Phone::Reset() {
  IsLandScape = true;
  XScale = YScale = 1;
  ScaledWidth = 1280;
  ScaledHeight = 720;
  Level = PhoneLevel::Worse;
  IsSupprotStencil = true;
  hasInit = false;
  dpiScale = 1;
}

const char* Phone::TierName(PhoneLevel level) {
  switch (level) {
    case PhoneLevel::Little: return "Worst";
    case PhoneLevel::Worse: return "Low";
    case PhoneLevel::Mid: return "Mid";
    case PhoneLevel::Good: return "High";
  }
  return "Low";
}

void Phone::Measure(const DeviceFacts& f) {
  Reset();
  hasInit = true;
  // At least 1 pixel, so no division by zero follows. A square screen counts as portrait.
  const float w = float(std::max(f.width, 1)), h = float(std::max(f.height, 1));
  if (w > h) {
    XScale = 1280 / w;
    YScale = 720 / h;
  } else {
    IsLandScape = false;
    ScaledWidth = 720;
    ScaledHeight = 1280;
    XScale = 720 / w;
    YScale = 1280 / h;
  }
  // Stretches one side of the 1280 by 720 reference to the real aspect ratio, never shrinking it.
  // A 2400 by 1080 screen has r = 0.45 and fit = 1.25, giving 1600 by 720; 1024 by 768 gives 1280
  // by 960.
  float r = std::min(w, h) / std::max(w, h);
  float fit = r > 0.5625f ? r / 0.5625f : 0.5625f / r;
  if ((r > 0.5625f) != IsLandScape) ScaledWidth *= fit;
  else ScaledHeight *= fit;
  dpiScale = f.dpi > 0 ? 150 / f.dpi : std::min(XScale, YScale);

  // The first matching test wins, and no match leaves the Worse tier set by Reset. 1024 MB with
  // API level 24 fails the Good test and becomes Mid. The model checks come last because they
  // override this result.
  const int g = f.graphicsMemoryMB, a = f.apiLevel;
  if (g < 200) Level = PhoneLevel::Little;
  else if (g >= 200 && g <= 300 && f.height >= 811) Level = PhoneLevel::Little;
  else if (g > 600 && a > 25) Level = PhoneLevel::Good;
  else if (g > 300 && a > 22) Level = PhoneLevel::Mid;

  engine::log::Info("Phone model: ", f.model);
  if (f.model == "SM-J3308") Level = PhoneLevel::Mid;
  else if (f.model == "SM-A5000") IsSupprotStencil = false;
}

// Measure sets hasInit, so the lowered quality and the event happen once per run. The comparison
// relies on the tiers being declared from weakest to strongest.
void Phone::Init() {
  if (hasInit) return;
  engine::Engine& e = engine::Engine::Current();
  const engine::Screen& screen = e.Get<engine::Screen>();
  const engine::DeviceInfo& device = e.Get<engine::DeviceInfo>();
  DeviceFacts facts{screen.width, screen.height, screen.dpi, device.graphicsMemoryMB, Platform::GetAPILevel(),
                    Platform::GetPhoneModel()};
  Measure(facts);
  if (Level <= PhoneLevel::Worse) Quality::LowerForWeakDevice();
  Flurry::LogOnceEvent("PhoneQuality", TierName(Level), 1);
}

}  // namespace lockup
