#pragma once
// The money throw's screen: the reticle with its two-half progress ring and success mark, the
// red overlay of being caught, the press hint and the first level's tutorial hand, and the
// police icon whose arrow points at the officer who warns. The reticle shows while the player
// leans out.

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/tween/tween.h"
#include "game/screens/ui_base.h"

namespace engine {
class Camera;
class Image;
class RectTransform;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class JingChaController;
class YuYouCtrl;

class UIZhaoYuYou : public UIBase {
  LOCKUP_COMPONENT(UIZhaoYuYou)

 public:
  static constexpr float kAimAboveFinger = 280;  // reference units
  static constexpr float kRedFadeTime = 1.4f;
  static constexpr float kRedKeepTime = 2.4f;

  engine::Ref<engine::SceneObject> aim;
  engine::Ref<engine::RectTransform> aimTrans;
  engine::Ref<engine::Image> aimProgress, aimProgress1;  // the ring's first and second half
  engine::Ref<engine::SceneObject> green;
  engine::Ref<engine::Image> redArea;
  engine::Ref<engine::SceneObject> hint;
  engine::Ref<engine::RectTransform> hand;
  engine::Ref<engine::SceneObject> policeItem, policeArrow;
  bool isShowPoliceTip = false;
  engine::Vec3 policeItemScreenPos{0};
  double lastShowTime = -10;
  engine::Vec3 aimOriPos{0};
  bool isAimNotMove = true;
  engine::Vec3 lookAtWorldPos{6.65f, -6, 55};
  bool hasHide = false;

  void Init() override;
  void Close() override;
  void Shen();
  void Suo();
  void ShowPoint(int cur, int max);
  void TryShowAim(bool flag);
  void SetAimProgress(float progress, YuYouCtrl* yuYou);
  void TryShowRedArea();
  void TryRevertRedArea();
  void HideRedArea();
  void ShowHint();
  void HideHint();
  void MoveAim(engine::Vec2 screenPos);
  // `who` is the officer warning; the arrow points at him.
  void ShowPoliceTip(JingChaController* who = nullptr);
  void HidePoliceTip();
  // The officer the arrow points at: the one warning, or null.
  JingChaController* Warner() const;
  // The reticle's centre in screen pixels (z: its depth before the screen camera).
  engine::Vec3 AimScreenPos() const;
  // The first level of the money throw shows the tutorial hand.
  static bool IsTutorialLevel();

  static void Register(engine::TypeRegistry& registry);

 protected:
  void Update() override;

 private:
  void UpdatePoliceArrow();
  void PlaceAimAtScreen(engine::Vec2 screen);
  engine::Camera* ScreenCamera() const;
  engine::Camera* PlayerCamera() const;

  bool hasOriPos_ = false;
  engine::Ref<JingChaController> warner_;
  engine::Tween redTween_, hintPulse_, handMove_;
};

}  // namespace lockup
