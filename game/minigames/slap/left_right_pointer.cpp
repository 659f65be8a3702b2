/*
 * Advances the needle's phase with the frame clock and turns it into a rotation; Stop leaves the
 * last angle readable through GetAngle.
 */
#include "game/minigames/slap/left_right_pointer.h"

#include "engine/content/registry.h"
#include "engine/core/engine.h"
#include "engine/core/transform.h"

namespace lockup {

// With amplitude 94, phase 0.25 gives 94 - 94 = 0 and phase 0.75 gives 282 - 282 = 0, so the
// needle crosses the centre twice per period.
float LeftRightPointer::AngleAt(float t, float amplitude) {
  return t <= 0.5f ? amplitude - 4 * amplitude * t : 4 * amplitude * t - 3 * amplitude;
}

void LeftRightPointer::StartRun() {
  isStart = true;
  time = 0;
  t = 0;
  localEulerAngles.z = angle;
  Apply();
}

void LeftRightPointer::Stop() { isStart = false; }

void LeftRightPointer::Update() {
  if (!isStart || period <= 0) return;
  time += engine().clock().deltaTime();
  // Subtracting keeps the overshoot: 3.02 s becomes 0.02 s, so the swing doesn't stutter.
  if (time > period) time -= period;
  t = time / period;
  localEulerAngles.z = AngleAt(t, angle);
  Apply();
}

void LeftRightPointer::Apply() {
  transform().SetLocalRotation(engine::math::Euler(localEulerAngles));
}

void LeftRightPointer::Register(engine::TypeRegistry& registry) {
  registry.Register<LeftRightPointer>()
      .Field("time", &LeftRightPointer::time)
      .Field("t", &LeftRightPointer::t)
      .Field("period", &LeftRightPointer::period)
      .Field("angle", &LeftRightPointer::angle)
      .Field("localEulerAngles", &LeftRightPointer::localEulerAngles)
      .Field("isStart", &LeftRightPointer::isStart);
}

}  // namespace lockup
