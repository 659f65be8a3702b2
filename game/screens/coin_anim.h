#pragma once
// The coin flight: coin images leave a start point one after another, fly along curved paths to
// the balance icon, spinning and sizing by the designer's curves, and burst there; when the last
// one lands the completion callback runs.

#include <functional>
#include <vector>

#include "engine/core/curve.h"
#include "engine/core/ref.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/base/base_behaviour.h"

namespace engine {
class TypeRegistry;
}

namespace lockup {

class CoinAnim : public BaseBehaviour {
  LOCKUP_COMPONENT(CoinAnim)

 public:
  struct DiamondAnimaData {
    int index = 0;
    double startTime = 0, endTime = 0;
    engine::Vec3 startPos{0, 0, 0}, endPos{0, 0, 0}, middlePos{0, 0, 0};
    int rotateSign = 0;
    float rotateSpeed = 0;
    float realRotateSpeed = 0;
  };

  engine::Curve flySpeedCurve = engine::Curve::Linear(0, 0, 1, 1);
  engine::Curve flyScaleCurve = engine::Curve::Constant(1);
  engine::Ref<engine::SceneObject> fly, end;
  std::vector<engine::Ref<engine::Image>> flyImages, endImages;
  std::vector<DiamondAnimaData> dataList;
  engine::Vec3 startPos{0, 0, 0}, endPos{0, 0, 0};
  std::function<void()> onComplete;
  bool isStart = false;

  void Play(const engine::Vec3& from, const engine::Vec3& to, std::function<void()> done);
  static void Register(engine::TypeRegistry& registry);

 protected:
  void Start() override;
  void Update() override;

 private:
  void Launch(size_t i);
  void Land(const DiamondAnimaData& d);
  TimerHandle launch_;
};

// Video buttons look white when a video is ready and grey when not.
engine::Color VideoButtonTint(bool ready);
// Every graphic under the button in the tint for that readiness.
void ColourByReadiness(engine::SceneObject& button, bool ready);

// The attention effect of video and purchase buttons: a shine sweeps across again and again while
// the button pulses.
class ButtonBlink : public BaseBehaviour {
  LOCKUP_COMPONENT(ButtonBlink)

 public:
  engine::Ref<engine::RectTransform> mTrans, lightItem, adBtn;
  engine::Curve curve = engine::Curve::Linear(0, 0, 1, 1);
  engine::Curve curve1 = engine::Curve::EaseInOut();
  engine::Vec3 startPos{0, 0, 0}, endPos{0, 0, 0};
  engine::Tween moveTween, scaleTween;
  bool isInit = false;
  float duration = 2;

  void StartBlink();
  void StopBlink_Scale();
  static void Register(engine::TypeRegistry& registry);

 private:
  void SetUp();
};

}  // namespace lockup
