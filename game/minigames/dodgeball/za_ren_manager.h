#pragma once
// The dodgeball match. Five prisoners stand round a bottle; it picks the thrower, the others run
// the course from the start line to the far line. Throwing mode: the player throws, dragging to
// aim and releasing to throw, and must hit all four AI runners before one crosses the far line
// (a crossing offers a second chance). Running mode: an AI prisoner throws and the player steers
// down the course and must cross the far line unhit.

#include <limits>
#include <vector>

#include "engine/content/asset.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "game/minigames/mini_game.h"
#include "game/screens/ui_listener.h"

namespace engine {
class Camera;
class Rigidbody;
struct Template;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class AIRunner;
class Runner;
class SpinBottle;
class UIZaLanQiu;
class ZaRenAimLine;
class ZaRenCamCtrl;

// The yaw and pitch (degrees, in the manager's aim terms) that send a ball launched at `speed`
// from `from` through `to` on the low arc; false when the ball cannot reach it.
bool AimAt(const engine::Vec3& from, const engine::Vec3& to, float speed, float gravity, float& yaw, float& pitch,
           float& flightTime);

class ZaRenManager : public MiniGame<ZaRenManager> {
  LOCKUP_COMPONENT(ZaRenManager)

 public:
  static constexpr float kShadowDistance = 24;
  static constexpr float kStartRunDelay = 2.5f;
  static constexpr float kThrowDelay = 0.4f;   // from the throw to the ball's launch
  static constexpr float kThrowReset = 0.8f;   // from the throw to the next one
  static constexpr float kResultDelay = 2;
  static constexpr float kYawRange = 30, kMinPitch = -5, kMaxPitch = 30;
  static constexpr float kRestPitch = 10;
  static constexpr int kAimPoints = 32;
  static constexpr int kPlayerIndex = 4;
  static constexpr double kNever = std::numeric_limits<double>::infinity();
  static constexpr double kAIPeriod = 2;  // every deadline of the AI thrower moves on by this
  static constexpr double kAIShootAfter = 0.5;  // from the AI's aim to its throw
  static constexpr float kAIAimHeight = 0.9f;   // the AI aims its ball to meet a runner this high
  static constexpr double kMarkerTime = 1.2;    // the coming throw's ground marker shows from the aim on

  engine::Ref<SpinBottle> spinBottle;
  engine::Ref<engine::SceneObject> startPoint, endPoint;
  engine::Ref<ZaRenCamCtrl> camCtrl;
  engine::Ref<engine::Camera> runCam;
  engine::Ref<ZaRenAimLine> aimLine;
  engine::Asset<engine::Template> ball;
  engine::Ref<Runner> runner;
  std::vector<engine::Ref<AIRunner>> runners;
  engine::Ref<engine::SceneObject> guangQuan;
  engine::Asset<engine::Template> lanQiuShengCheng, lanQiuMingZhong;
  std::vector<engine::Ref<engine::SceneObject>> spinPoses;
  bool isShooting = true;
  float sx = 0.08f, sy = 0.06f;
  float leftRightSpeed = 1;
  // Level asset: the AI thrower's sideways scatter in degrees near the start line; it narrows by
  // a degree for every 3 units the runner is down the course, to one degree at the least.
  float aimScatter = 11;

  float speed = 15;
  float x = 0, y = kRestPitch;
  float originX = 0, originY = kRestPitch;
  engine::Vec3 dir{0, 0, 0};
  float cosy = 1;
  engine::Ref<engine::Rigidbody> lanQiu;
  bool canShoot = true;
  bool isStart = false;
  int selectIndex = 0;
  float runDst = 0;
  std::vector<engine::Ref<Runner>> aiRunners;
  double aimTime = kNever, shootTime = kNever, drawTime = kNever, hideTime = kNever;
  engine::Ref<UIZaLanQiu> uiZaLanQiu;

  bool IsStart() const { return isStart; }
  // The bottle is choosing: the prisoners still stand round it.
  bool IsSpinning() const { return !placesTaken_; }
  // The player's place round the bottle, drawn at set-up.
  int playerPlace() const { return playerPlace_; }

  void ShootStart();
  void OnPlayerDead();
  void OnPlayerWin();
  void CheckAIDead();
  void AIWin();
  void OnDrag(engine::Vec2 delta);
  void OnDragging(PointerEventData& eventData);
  void OnEndDrag(PointerEventData& eventData);
  void SetXY(float a, float b);
  void CalcAngle();
  void Shoot();
  // The sideways speed for a pointer at screen x on a screen `width` pixels wide.
  float SteerSpeed(float px, int width) const;
  bool AimLineShown() const;

  static void Register(engine::TypeRegistry& registry);

 protected:
  void Prepare() override;
  void Play() override;
  bool Resume() override;
  float ShadowDistance() const override { return kShadowDistance; }
  void Update() override;
  void OnDestroyed() override;

 private:
  void StartRun();
  void UpdateAimLine();
  void CreateLanQiu();
  void ShootLanQiu();
  void AIThrower(double now);
  void AIAim(double now);
  void ShowAimLine(bool shown);
  void Place(engine::Transform& t, int place);
  void StopMusic();
  double Now() const;
  int playerPlace_ = 0;
  bool placesTaken_ = false;  // the runners have left the bottle for the start line
};

}  // namespace lockup
