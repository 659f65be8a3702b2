#pragma once
// The dodgeball screen: the banners (nice, unluck, survive, run, shoot), the two hints, and the
// progress bar with a running icon per prisoner (icon 4 is the player's).

#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/tween/tween.h"
#include "engine/ui/sprite.h"
#include "game/screens/ui_base.h"

namespace engine {
class Image;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class UIZaLanQiu : public UIBase {
  LOCKUP_COMPONENT(UIZaLanQiu)

 public:
  static constexpr int kIcons = 5;
  static constexpr int kPlayerIcon = 4;
  static constexpr float kAnimStep = 0.05f;

  engine::Ref<engine::Image> nice, unluck, survive, run, shoot;
  std::vector<engine::Ref<engine::SceneObject>> points;
  engine::Ref<engine::SceneObject> hint1, hint2;  // throwing mode, running mode
  std::vector<engine::Ref<engine::Image>> xiaorenCircle, xiaorenBg, xiaorenFg;
  std::vector<engine::Sprite> xiaorenBgAnim, xiaorenFgAnim;  // nine frames each
  std::vector<engine::Color> xiaorenColor;
  engine::Vec3 leftPos{-245, 0, 0}, rightPos{245, 0, 0};
  int animIndex = 0;
  int currShooterIndex = -1;
  bool hasHide = false;

  void Init() override;
  // Every icon coloured and shown but the thrower's.
  void SetUpIcons();
  void UpdateAnim();
  void ShowNice();
  void ShowUnluck();
  void ShowSurvive();
  void ShowRun();
  void ShowShoot();
  void SetPointProgress(int i, float progress) { SetXiaoRenPos(i, progress); }
  void HidePoint(int i);
  void ShowHint(bool isShooting);
  void HideHint();
  void SetXiaoRenPos(int index, float lerp);
  void RunnerDead(int index);
  void SetShooter(int index) { currShooterIndex = index; }

  static void Register(engine::TypeRegistry& registry);

 private:
  void Banner(engine::Image* banner, bool cheer);
  engine::Tween hintPulse_;
  TimerHandle animTimer_;
};

}  // namespace lockup
