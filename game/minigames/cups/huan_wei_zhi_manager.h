#pragma once
// The cup shuffle: a prisoner shows the coin under one lifted cup and puts it down, the cups are
// swapped pairwise (each swap a half turn of the two cups about their midpoint), and the player
// taps the cup that hides the coin. A wrong cup is a plain loss.

#include <utility>
#include <vector>

#include "engine/core/ref.h"
#include "game/minigames/mini_game.h"

namespace engine {
class ParticleSystem;
class Random;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class HuanWeiZhiCha;
class UIHuanWeiZhi;

class HuanWeiZhiManager : public MiniGame<HuanWeiZhiManager> {
  LOCKUP_COMPONENT(HuanWeiZhiManager)

 public:
  static constexpr float kShadowDistance = 6;
  static constexpr float kCoinLift = 0.04f;     // the coin lies this far above its cup's origin
  static constexpr float kShowHeight = 0.6f;    // the lifted cup, above its resting height
  static constexpr float kLowerTime = 0.35f;
  static constexpr float kFirstSwapAfter = 2;   // after the cup starts coming down
  static constexpr float kOpenHeight = 0.5f;    // a tapped cup is lifted this far
  static constexpr float kOpenTime = 0.5f;
  static constexpr float kResultDelay = 1.5f;   // from the tap to the level flow
  static constexpr float kRevealDelay = 0.35f;  // after a wrong tap, the coin's cup lifts too

  float delay = 0.5f;
  std::vector<engine::Ref<engine::SceneObject>> cups;
  engine::Ref<engine::SceneObject> coin;
  engine::Ref<engine::SceneObject> parent;
  int index = 0;
  bool canOpen = false;
  int swapCount = 5;
  // The level's pace: one half turn takes swapTime, a swap starts every swapInterval.
  float swapTime = 0.3f;
  float swapInterval = 1;
  int curSwapCount = 0;
  float startY = 0;
  engine::Ref<engine::ParticleSystem> liHuaPs;
  engine::Ref<HuanWeiZhiCha> huanWeiZhiCha;
  int lastR1 = -1;

  // The tapped object (a cup); ignored unless the shuffle has ended and nothing was chosen yet.
  void Open(engine::SceneObject* go);

  // The two cups of a swap after one whose first cup was lastR1: the first is drawn again until
  // it differs from lastR1, the second always differs from the first.
  static std::pair<int, int> PickPair(engine::Random& random, int lastR1);

  static void Register(engine::TypeRegistry& registry);
  void CheckLevel(std::vector<std::string>& problems) const override;

 protected:
  void Prepare() override;
  void Play() override;
  float ShadowDistance() const override { return kShadowDistance; }

 private:
  void Swap();
  void EndSwap(int r1, int r2);
  void Lift(engine::SceneObject& cup);
  UIHuanWeiZhi* Page() const;
};

}  // namespace lockup
