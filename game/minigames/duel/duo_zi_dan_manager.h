#pragma once
// The dodge-and-fight duel: waves of attackers throw along their aim lines, the player leans the
// defender out of the way, and once every object of the wave has flown past taps to throw back.
// The first attacker hit wins the wave; winning the last wave wins the level. One hit on the
// defender loses; a second chance (after at least one won wave) replays the current wave.

#include <string>
#include <vector>

#include "engine/content/asset.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "game/minigames/duel/weapon_type.h"
#include "game/minigames/mini_game.h"

namespace engine {
class Camera;
struct Template;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class Attacker;
class Defender;
class UIDuoZiDan;
class Weapon;

class DuoZiDanManager : public MiniGame<DuoZiDanManager> {
  LOCKUP_COMPONENT(DuoZiDanManager)

 public:
  static constexpr float kShadowDistance = 32;
  static constexpr float kFanJiDelay = 0.5f;    // from the last object flown past to the throw-back
  static constexpr float kWaveDelay = 1.5f;     // from a won wave to the next (or the result)
  static constexpr float kLoseDelay = 1.5f;     // from the hit to the result
  static constexpr float kThrowBackDistance = 20;
  static constexpr float kThrowBackTime = 2;
  static constexpr float kLoseViewTime = 0.6f;  // the camera pulls back to show the fall

  engine::Ref<Defender> defender;
  std::vector<engine::Ref<Attacker>> attackers, attackers1, attackers2;
  engine::Asset<engine::Template> mingZhongYanWu;
  // Level asset: the duel's camera, and where it pulls back to when the defender falls.
  engine::Ref<engine::Camera> cam;
  engine::Ref<engine::SceneObject> loseView;
  std::vector<engine::Ref<Attacker>> curAttackers;
  int roundCount = 0;  // waves won so far
  bool canFanJi = false;
  std::vector<engine::Ref<Weapon>> weapons;  // thrown back by the defender
  bool isSecondChance = false;
  bool isEnd = false;
  std::string killerName;

  // Waves in the level: 3 with a third wave, 2 with a second, else 1.
  int RoundCount() const;
  // The player's tap: throws back when every object of the wave has flown past.
  void FanJi();
  // A new object of the type from its template "Weapons/<name>"; none when it is missing.
  Weapon* CreateWeapon(WeaponType type);
  // An attacker's object has flown past the end of its line.
  void TryEnd();
  // An attacker was hit.
  void GameWin();
  // The defender was hit.
  void GameLose();
  void SetKillerName(const std::string& kName) { killerName = kName; }
  // Every attacker of the wave has an object that flew past.
  bool AllComplete() const;
  // The duel's screen, once play has started.
  UIDuoZiDan* Page() const;

  static void Register(engine::TypeRegistry& registry);

 protected:
  void Prepare() override;
  void Play() override;
  bool Resume() override;
  float ShadowDistance() const override { return kShadowDistance; }
  void OnDestroyed() override;

 private:
  void StartWave(const std::vector<engine::Ref<Attacker>>& next);
  void StartAttacks();
  void ThrowBack();
  engine::Vec3 camPos_{0}, camEuler_{0};  // the camera's place before any fall
};

}  // namespace lockup
