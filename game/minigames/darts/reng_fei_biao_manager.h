#pragma once
// Darts: an aim point wanders over the board and each tap throws the next dart at it. The dart
// scores where the aim point is at the tap; reaching the target score before the darts run out
// wins, running out loses with a second chance of exactly one more dart.

#include <string>
#include <vector>

#include "engine/content/asset.h"
#include "engine/content/template.h"
#include "engine/core/ref.h"
#include "game/minigames/mini_game.h"

namespace engine {
class Camera;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class FeiBiao;
class FeiBiaoPan;
class FeiBiaoShou;
class UIRengFeiBiao;

class RengFeiBiaoManager : public MiniGame<RengFeiBiaoManager> {
  LOCKUP_COMPONENT(RengFeiBiaoManager)

 public:
  static constexpr float kShadowDistance = 8;
  static constexpr float kNumberRing = 0.6f;  // where the board's numbers sit, from its centre

  engine::Ref<FeiBiaoPan> feiBiaoPan;
  engine::Ref<FeiBiaoShou> feiBiaoShou;
  engine::Asset<engine::Template> feiBiao;  // a dart, carrying a FeiBiao
  engine::Ref<engine::SceneObject> feiBiaoHe;  // the box the spare darts lie in
  int maxFeiBiaoCount = 5;
  int targetScore = 60;
  engine::Ref<engine::Camera> cam;

  int score = 0;
  int feiBiaoCount = 0;
  bool isGameEnd = false;
  std::vector<engine::Ref<engine::SceneObject>> displayFeiBiaos;
  engine::Ref<FeiBiao> lastFeiBiao;
  float scale = 1;

  bool HasNext() const { return feiBiaoCount < maxFeiBiaoCount; }
  void Shoot();
  void UpdataScore();
  // Every dart thrown this level, in order, with the points it scored.
  const std::vector<int>& Throws() const { return throws_; }

  static void Register(engine::TypeRegistry& registry);
  // A game needs a board with its centre, a hand, a dart and a target to reach.
  void CheckLevel(std::vector<std::string>& problems) const override;

 protected:
  void Prepare() override;
  void Play() override;
  bool Resume() override;
  // After the frame's animation, so the marker sits on the aim point as drawn.
  void LateUpdate() override;
  float ShadowDistance() const override { return kShadowDistance; }

 private:
  UIRengFeiBiao* Page() const;
  void LayOutSpareDarts();
  std::vector<int> throws_;
};

}  // namespace lockup
