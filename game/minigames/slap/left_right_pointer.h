#pragma once
// The dial's needle: swings from +angle to -angle and back once per period (a triangle wave)
// while it runs, turning its own object about z.

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class TypeRegistry;
}

namespace lockup {

class LeftRightPointer : public engine::Component {
  LOCKUP_COMPONENT(LeftRightPointer)

 public:
  float time = 0;    // seconds into the current swing
  float t = 0;       // phase, 0..1
  float period = 3;  // seconds per full left-right-left swing
  float angle = 94;  // amplitude in degrees
  engine::Vec3 localEulerAngles{0, 0, 0};  // z: the needle's angle now
  bool isStart = false;

  // From +angle, moving.
  void StartRun();
  void Stop();
  // Degrees, -angle..+angle.
  float GetAngle() const { return localEulerAngles.z; }

  // The needle's angle at phase t: +amplitude at 0 and 1, -amplitude at 0.5.
  static float AngleAt(float t, float amplitude);

  static void Register(engine::TypeRegistry& registry);

 protected:
  void Update() override;

 private:
  void Apply();
};

}  // namespace lockup
