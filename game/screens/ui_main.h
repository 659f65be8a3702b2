#pragma once
// The screen between levels (level number, coins, keys, play, store, settings), the overlay
// during play (skip-by-video, previous level, the key-pickup flight) and the checkpoint dots.

#include <vector>

#include "engine/core/ref.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/screens/ui_base.h"

namespace engine {
class TypeRegistry;
}

namespace lockup {

class ButtonBlink;

// Key slot i shows a held key when i < the keys held, else an empty slot.
void ShowKeySlots(const std::vector<engine::Ref<engine::Image>>& keys);
// The store's dot: some classic skin is still locked and the coins held pay the next price.
bool StoreTipDue();

class UIMain : public UIBase {
  LOCKUP_COMPONENT(UIMain)

 public:
  engine::Ref<engine::Text> levelNum, coinNum;
  engine::Ref<ButtonBlink> buttonBlink;
  engine::Ref<engine::SceneObject> tipPoint;
  std::vector<engine::Ref<engine::Image>> keys;

  void Init() override;
  void InitTipPoint();
  void TryShowRate();
  void OnBtnPlayClick();
  void OnBtnSettingsClick();
  void OnBtnStoreClick();
  void UpdateLevel();
  void UpdateKeys();
  void UpdateCoin();
  static void Register(engine::TypeRegistry& registry);

 private:
  engine::Tween tipPulse_;
  int rateHook_ = 0;
};

class UIGame : public UIBase {
  LOCKUP_COMPONENT(UIGame)

 public:
  engine::Ref<engine::SceneObject> level, hint, btnAdSkip, key, btnPre;
  std::vector<engine::Ref<engine::Image>> keys;
  engine::Ref<engine::Text> levelNum, coinNum, hintText;
  double checkTime = -1;
  std::vector<engine::Ref<engine::Image>> imgs;

  void Init() override;
  void CheckBtn();
  void OnBtnAdSkipClick();
  void OnBtnPreClick();
  // A key touched at a screen point flies to the slot it fills.
  void GetKey(engine::Vec2 screenPos);
  static void Register(engine::TypeRegistry& registry);

 protected:
  void Update() override;
  void OnDisabled() override;

 private:
  engine::Tween skipPulse_;
};

class UIPoint : public UIBase {
  LOCKUP_COMPONENT(UIPoint)

 public:
  // Row i holds i + 2 dots.
  std::vector<engine::Ref<engine::SceneObject>> ps;
  engine::Ref<engine::SceneObject> p;

  void ShowPoint(int cur, int max);
  static void Register(engine::TypeRegistry& registry);
};

}  // namespace lockup
