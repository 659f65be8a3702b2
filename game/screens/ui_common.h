#pragma once
// Always present: the band kept free for the host's banner, and the door transition that covers
// every change of level (an interstitial may show while the doors are closed).

#include <functional>
#include <vector>

#include "engine/core/curve.h"
#include "engine/core/ref.h"
#include "game/base/base_behaviour.h"

namespace engine {
class RectTransform;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class UICommon : public Singleton<UICommon> {
  LOCKUP_COMPONENT(UICommon)

 public:
  using Callback = std::function<void()>;

  engine::Ref<engine::RectTransform> bannerBg;
  engine::Ref<engine::SceneObject> fadeItem;
  engine::Ref<engine::RectTransform> leftDoor, rightDoor;
  float openPosY = 0, closePosY = 0;
  float time = 0.5f;
  engine::Curve openCurve = engine::Curve::EaseInOut();
  engine::Curve closeCurve = engine::Curve::EaseInOut();
  float delay = 0.2f;
  // Run after every transition; callers add and remove their own.
  std::vector<std::pair<int, Callback>> fadeOnFinish;
  int AddFadeOnFinish(Callback cb);
  void RemoveFadeOnFinish(int id);

  void InitBannerBg();
  // Closes the doors, runs onBetween behind them, opens them and runs onFinish.
  void ShowFadeUI(Callback onBetween, Callback onFinish = nullptr);

  static void Register(engine::TypeRegistry& registry);

 protected:
  void Start() override;

 private:
  void Finish(const Callback& onFinish);
  void MoveDoor(engine::RectTransform& door, float to, const engine::Curve& curve, Callback done);
  int nextFadeId_ = 1;
};

}  // namespace lockup
