#pragma once
// The rubbish throw's touch area: dragging sideways turns the throw, dragging up and down sets its
// strength (the launch pitch stays 30 degrees), and letting go throws the piece in hand. A new
// piece comes a second after each throw while pieces remain.

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "game/screens/ui_listener.h"

namespace engine {
class Rigidbody;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class AimLine;

class AimLineCtrl : public UIListener {
  LOCKUP_COMPONENT(AimLineCtrl)

 public:
  static constexpr float a = 2.85f;
  static constexpr float b = 0.2f;

  float sx = 0.176f;
  float sy = 0.42f;
  float minAngleY = -50, maxAngleY = 60;
  float minAngleX = 0, maxAngleX = 165;

  engine::Ref<AimLine> aimLine;
  float x = 0;
  float y = 15;
  float originX = 0;
  float originY = 30;
  float speed = 10;
  engine::Vec3 dir{0, 0, 1};
  float cosy = 0;
  engine::Ref<engine::Rigidbody> laji;
  int laJiCount = 0;

  void Init();
  void CreateLaji();
  // The last bin is filled: the piece in hand and the aim line go, and no new piece comes.
  void PutAway();
  void OnDrag(engine::Vec2 delta) override;
  void OnEndDragging(PointerEventData& eventData) override;
  void OnPressDown(PointerEventData& eventData) override;
  void SetXY(float x, float y);
  void UpdateAimLine();
  // The launch velocity of the present aim.
  engine::Vec3 Velocity() const { return speed * dir; }

  static void Register(engine::TypeRegistry& registry);

 private:
  bool putAway_ = false;
};

}  // namespace lockup
