#pragma once
// The money throw: the player hides, leans out while the finger is down and, after a second of
// leaning, aims with a reticle that follows the finger. An inmate held under the reticle long
// enough is thrown a bundle of money and goes. Officers patrol and look about with view cones;
// one that looks at the player while he aims catches him. All inmates paid wins; being caught
// loses, with a second chance once an inmate has been paid.

#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "game/minigames/mini_game.h"

namespace engine {
class TypeRegistry;
}

namespace lockup {

class JingChaController;
class PlayerCtrl;
class UIZhaoYuYou;
class YuYouCtrl;

class ZhaoYuYouManager : public MiniGame<ZhaoYuYouManager> {
  LOCKUP_COMPONENT(ZhaoYuYouManager)

 public:
  static constexpr float kShadowDistance = 16;
  static constexpr float kWinDelay = 3;     // from the last payment to the result
  static constexpr float kLoseDelay = 3.5f;  // from being caught to the result
  // Reference pixels from the reticle within which an inmate is under it.
  static constexpr float kInViewRadius = 80;

  std::vector<engine::Ref<JingChaController>> jingChas;
  std::vector<engine::Ref<YuYouCtrl>> yuYous;
  engine::Ref<PlayerCtrl> player;
  engine::Ref<UIZhaoYuYou> uiZhaoYuYou;
  bool IsEnd = false;
  bool IsStart = true;  // until play starts; the officers stand still meanwhile
  int yuYouCount = 0;   // inmates paid
  int curCount = 0, lastCount = 0;

  // The player's eye.
  engine::Vec3 PlayerPos() const;

  void Shen();
  void Suo();
  void MoveAim(engine::Vec2 screenPos);
  // An officer sees the player; only aiming is caught.
  void TryLose();
  // The inmate is within reach of the reticle.
  bool IsInView(const YuYouCtrl& yuYou) const;

  static void Register(engine::TypeRegistry& registry);

 protected:
  void Prepare() override;
  void Play() override;
  bool Resume() override;
  float ShadowDistance() const override { return kShadowDistance; }
  void Update() override;

 private:
  void CheckWin();
  int InmateCount() const { return int(yuYous.size()); }
};

}  // namespace lockup
