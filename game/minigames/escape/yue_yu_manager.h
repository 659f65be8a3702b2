#pragma once
// The prison escape: a guard walks his path and now and then looks back; each tap sends the
// prisoner from his hiding spot to the next one. Moving while the guard looks back, getting in
// front of him or running out of time loses; reaching the last spot wins. A key may lie on the way.

#include <vector>

#include "engine/core/ref.h"
#include "game/minigames/mini_game.h"

namespace engine {
class TypeRegistry;
}

namespace lockup {

class UIYueYu;
class YueYuCamCtrl;
class YueYuPlayer;
class YuJing;

class YueYuManager : public MiniGame<YueYuManager> {
  LOCKUP_COMPONENT(YueYuManager)

 public:
  static constexpr float kShadowDistance = 32;
  // The guard counts as far enough away beyond this distance (squared).
  static constexpr float kFarSqr = 36;
  // The guard's footsteps fade out over this distance.
  static constexpr float kFootstepRange = 24;

  engine::Ref<YueYuPlayer> player;
  engine::Ref<YuJing> yuJing;
  engine::Ref<YueYuCamCtrl> cam;
  engine::Ref<engine::SceneObject> lightArea;  // marks the next hiding spot
  engine::Ref<engine::SceneObject> endArea;    // marks the last one instead
  std::vector<engine::Ref<engine::SceneObject>> hidePoints;  // 0 is the start
  float gameTime = 60;
  bool isLeft = true;
  engine::Ref<engine::SceneObject> key;

  int hideIndex = 1;
  int yuJingIndex = 0;
  double startTime = 0;
  bool IsGameStart = false;
  bool IsGameOver = false;
  bool isShowKey = false;
  float dst = 0;
  engine::Ref<UIYueYu> uiYueYu;

  int PointCount() const { return hideIndex; }
  int LastIndex() const { return int(hidePoints.size()) - 1; }

  // The player's tap.
  void Move();
  void GameLose(bool force);
  void GameOver();
  void GameWin();
  void NextLightArea();
  void Getkey();
  void ShowHint();
  // The level's end, once the prisoner's last animation has played: won or lost.
  void Finish(bool won);

  static void Register(engine::TypeRegistry& registry);

 protected:
  void Prepare() override;
  void Play() override;
  float ShadowDistance() const override { return kShadowDistance; }
  void Update() override;

 private:
  engine::Vec3 PointAt(int index) const;
};

}  // namespace lockup
