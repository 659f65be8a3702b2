#pragma once
// The slap fight: the player stops the swinging needle, the nearer the centre the harder the
// slap; good and perfect slaps keep the turn, an unluck gives the opponent a slap back. Each
// side has 3 hit points; losing after having hurt the opponent offers a second chance.

#include <vector>

#include "engine/core/ref.h"
#include "game/minigames/mini_game.h"

namespace engine {
class Image;
class ParticleSystem;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class FanRenCtrl;
class UIDaErGuang;

// A slap's grade, which is also its damage.
enum SlapGrade : int { kUnluck = 0, kGood = 1, kPerfect = 2 };

class DaErGuangManager : public MiniGame<DaErGuangManager> {
  LOCKUP_COMPONENT(DaErGuangManager)

 public:
  static constexpr float kShadowDistance = 16;

  std::vector<engine::Ref<FanRenCtrl>> fanRens;  // 0: the player's prisoner, 1: the opponent
  engine::Ref<UIDaErGuang> uiDaErGuang;
  bool isGameEnd = false;
  int times = 0;  // slaps the player made in this fight
  bool isDa = true;
  // Seconds per left-right-left swing of the needle in this level; the dial screen is shared by
  // every fight, so each level sets it when its fight starts.
  float needlePeriod = 3;

  // The player's slap; presses while a slap is under way are ignored.
  void Da();
  void UpdateHP();

  // The grade of a needle stopped at angle degrees on attempt `times` (1-based); the zones
  // widen with the attempts and their bounds count as inside.
  static int Grade(int times, float angle);

  static void Register(engine::TypeRegistry& registry);
  // A fight needs two prisoners: the player's and the opponent.
  void CheckLevel(std::vector<std::string>& problems) const override;

 protected:
  void Prepare() override;
  void Play() override;
  bool Resume() override;
  float ShadowDistance() const override { return kShadowDistance; }

 private:
  FanRenCtrl* Player() const;
  FanRenCtrl* Opponent() const;
  void NewGame();
  void Exchange(int atk);
  void AIDa();
  void Aim();
  void UpdateHPIcon(const std::vector<engine::Ref<engine::Image>>& xue, int hp,
                    const std::vector<engine::Ref<engine::ParticleSystem>>& ps);
};

}  // namespace lockup
