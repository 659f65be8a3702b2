#pragma once
// Bus loading: a yard of prisoners, each a physics body, and buses that stop one after another
// with their door open at the boarding point. While the finger is down the crowd runs there and
// is pushed inside; lifting it closes the door, the bus counts who is really inside and drives
// off. From the 32nd passenger a bus swells; the 56th bursts it. The yard emptied wins; a burst,
// or the last bus gone with prisoners left, offers the second chance, which re-creates the level
// and goes on from the bus that failed with the prisoners still waiting.

#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "game/minigames/mini_game.h"

namespace engine {
class Camera;
class Collider;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class QiuChe;
class TriggerListener;
class UIJiChe;

class JiCheManager : public MiniGame<JiCheManager> {
  LOCKUP_COMPONENT(JiCheManager)

 public:
  static constexpr float kShadowDistance = 80;
  static inline const engine::Vec3 kGravity{0, -24, 0};
  static constexpr int kCapacity = 55;     // a bus holding more takes nobody else
  static constexpr int kGrowAt = 32;       // the passenger that starts the swelling
  static constexpr int kBurstAt = 56;      // the passenger that bursts the bus
  static constexpr int kFewestLeft = 4;    // a second chance never leaves fewer waiting
  static constexpr float kDamping = 0.93f; // velocity kept per physics step without a finger
  static constexpr float kTurn = 0.1f;     // fraction of the way a model turns per step
  // The bus's local x: where it comes from, where it stops, where it leaves to.
  static constexpr float kArriveFromX = -57.2f, kStopX = -34.2f, kLeaveToX = -11.2f;
  static constexpr float kArriveDelay = 0.5f, kArriveTime = 0.5f, kLeaveTime = 0.5f;
  static constexpr float kStopAfter = 1.2f;       // from the call to the bus standing still
  static constexpr float kBrakeSound = 0.4f, kHornSound = 0.2f, kCountAfter = 0.5f;
  static constexpr float kWinAfter = 1.6f, kLastBusLossAfter = 0.5f, kBurstLossAfter = 2.2f;
  // The key on its carrier.
  static inline const engine::Vec3 kKeyPosition{0, 1.98f, 0};
  static inline const engine::Vec3 kKeyRotation{45, 90, -90};
  static constexpr float kKeyScale = 4.1f;

  engine::Ref<engine::Camera> cam;
  std::vector<engine::Ref<QiuChe>> qiuChes;
  engine::Ref<engine::SceneObject> player;  // the yard: its children are the prisoners outside
  engine::Ref<TriggerListener> trigger;     // the boarding point
  std::vector<engine::Ref<engine::SceneObject>> qiangs;
  float speed = 10;
  bool isPressed = false;
  bool canMove = false;
  bool canPress = true;
  int qiuCheIndex = 0;
  engine::Vec3 sDir = engine::Vec3(-0.7071f, 0, 0.7071f) * 1.5f;
  engine::Ref<engine::SceneObject> key;
  engine::Ref<engine::SceneObject> keyPlayer;
  bool isShowKey = false;
  engine::Vec3 dir{0, 0, 0};

  bool ReloadsOnSecondChance() const override { return true; }
  void PressDown();
  void PressUp();

  QiuChe* CurrentBus() const;
  // The prisoners outside the buses.
  std::vector<engine::SceneObject*> YardPrisoners() const;
  int YardCount() const;

  static void Register(engine::TypeRegistry& registry);

 protected:
  void Prepare() override;
  void Play() override;
  float ShadowDistance() const override { return kShadowDistance; }
  void FixedUpdate() override;

 private:
  void OnEnterPoint(engine::Collider& c);
  void OnStayPoint(engine::Collider& c);
  void TryUpload();
  void Next();
  void Explore();
  void Arrive();
  void PlaceKey();
  void ShowCount();
  void Drive();
  void Damp();
  engine::Vec3 BoardingPoint() const;
  UIJiChe* Page() const;
  engine::Vec3 previousGravity_{0, -9.81f, 0};
  bool gravitySet_ = false;

 protected:
  void OnDestroyed() override;
};

}  // namespace lockup
