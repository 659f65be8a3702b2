#pragma once
// One bus of the bus-loading game: arrives, opens and closes its sliding door, holds the
// prisoners who boarded it, swells and reddens once it is overfull, bursts into loose pieces
// flinging everyone about, and freezes its passengers while it drives.

#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "game/base/base_behaviour.h"

namespace engine {
class Animator;
class MeshRenderer;
class Rigidbody;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class QiuChe : public BaseBehaviour {
  LOCKUP_COMPONENT(QiuChe)

 public:
  static constexpr float kDoorOpenX = 0;
  static constexpr float kDoorClosedX = 1.96f;
  static constexpr float kDoorTime = 0.3f;
  static constexpr float kGrowSpeed = 1.2667f;
  static constexpr float kPieceImpulse = 30;

  std::vector<engine::Ref<engine::Rigidbody>> explores;  // loose pieces, flung by a burst
  engine::Ref<engine::SceneObject> back;                 // the intact body, hidden by a burst
  engine::Ref<engine::SceneObject> door;                 // slides along its local x
  engine::Ref<engine::SceneObject> explorePoint;
  engine::Ref<engine::Animator> anim;                    // the swelling; found by Init
  float ExplorePower = 50;
  float ExploreRadius = 30;
  bool hasStartGrow = false;
  float startGrowTime = 0;
  std::vector<engine::Ref<engine::SceneObject>> FanRens;  // prisoners inside
  bool IsStop = false;
  bool hasInited = false;
  engine::Ref<engine::MeshRenderer> m1, m2;  // the painted parts
  float transTime = 0.5f;
  engine::Color m1s{0.47064f, 0.709882f, 1.00011f, 1};
  engine::Color m1e{1.00011f, 0.345136f, 0.180412f, 1};
  engine::Color m2e{0.992266f, 0.388278f, 0.043142f, 1};

  void Init();
  void OpenDoor();
  void CloseDoor();
  void StartGrow();
  void StopGrow();
  void Explore();
  // Standing at the boarding point: the passengers' physics runs.
  void StopMove();
  // About to drive: the passengers ride along frozen.
  void ReadyForMove();
  void AddFanRen(engine::SceneObject& t);
  void RemoveFanRen(engine::SceneObject& t);
  int Count() const { return int(FanRens.size()); }
  bool Holds(const engine::SceneObject& t) const;

  // Frees a prisoner's body for a burst (no material, no constraints, gravity, the burst's
  // drags) and throws it from `center`.
  static void Fling(engine::SceneObject& prisoner, const engine::Vec3& center, float power, float radius);
  static void SetFrozen(engine::SceneObject& prisoner, bool frozen);

  static void Register(engine::TypeRegistry& registry);

 protected:
  void Update() override;

 private:
  void SetPassengersFrozen(bool frozen);
  void Paint(float t);
};

}  // namespace lockup
