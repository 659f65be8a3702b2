#pragma once
// The dartboard: its centre frame (the local x-y plane is the face, z the axis), the aim point
// that wanders over it (an animated child), the jumps that turn the aim's path every period, and
// the score of where the aim point is.

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "game/base/base_behaviour.h"

namespace engine {
class Animator;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class FeiBiaoPan : public BaseBehaviour {
  LOCKUP_COMPONENT(FeiBiaoPan)

 public:
  // Board radii in world units, measured in the board plane from the centre.
  static constexpr float DST1 = 0.035f;  // inner bull
  static constexpr float DST2 = 0.064f;  // outer bull
  static constexpr float DST3 = 0.306f;  // treble ring, inside
  static constexpr float DST4 = 0.344f;  // treble ring, outside
  static constexpr float DST5 = 0.494f;  // double ring, inside
  static constexpr float DST6 = 0.525f;  // double ring, outside: the board's edge
  // The segments' values, clockwise as the player sees them from segment 0 at the top.
  static constexpr int kRing[20] = {20, 1, 18, 4, 13, 6, 10, 15, 2, 17, 3, 19, 7, 16, 8, 11, 14, 9, 12, 5};

  engine::Ref<engine::SceneObject> center;
  float period = 3.3f;
  engine::Ref<engine::SceneObject> winEffect;
  engine::Ref<engine::Animator> anim;
  double animTime = 0;

  engine::Vec3 AimPoint() const;
  // The world point at distance r from the centre on the centre line of segment k.
  engine::Vec3 SegmentPoint(int k, float r) const;
  int GetScore() const;
  void ShowWinEffect();

  // The score of a point (x, y) of the board plane in the centre's frame, at world distance r.
  static int ScoreAt(float x, float y, float r);
  // The segment whose centre line is nearest to theta degrees (from the top, towards -x);
  // halfway between two goes to the even one.
  static int SegmentIndex(float theta);

  static void Register(engine::TypeRegistry& registry);

 protected:
  void OnAwake() override;
  void Update() override;

 private:
  void Jump();
};

}  // namespace lockup
