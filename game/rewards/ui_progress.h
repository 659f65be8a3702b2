#pragma once
// The character progress screen after a won level: the bar of the skin now being earned fills by
// its row's share, a video adds an extra share, and a full bar offers the skin itself for one more
// video. Leaving hands over to the key chest, the lucky chest or the next level.

#include <string>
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

class UIProgress : public UIBase {
  LOCKUP_COMPONENT(UIProgress)

 public:
  // Pages: the fill, the skin on offer, the skin won.
  engine::Ref<engine::SceneObject> addProgress, unlock, get;
  engine::Ref<engine::SceneObject> btnAddProgress, btnNoThanks, btnContinue, btnGet;
  std::vector<engine::Ref<engine::Image>> keys;
  engine::Ref<engine::Text> coinNum, curProgress, adAddProgress;
  engine::Ref<engine::RawImage> unlockCha;
  // One bar item per progress row, in table order, with its fill image and that image's background.
  std::vector<engine::Ref<engine::SceneObject>> progressItemArr;
  std::vector<engine::Ref<engine::Image>> progressImageArr, progressImageBgArr;
  engine::Ref<engine::SceneObject> unlockChaEffectBg;
  engine::Ref<engine::SceneObject> addProgressTittle, unlockTittle;
  engine::Ref<ButtonBlink> addProgressAdButtonBlink, unlockAdButtonBlink;
  engine::Ref<engine::SceneObject> btnGetIt;

  // The progress row shown, taken when the screen opens; the stored index may move on meanwhile.
  int currIndex = 0;
  bool isLock = false;
  bool isUnlockSkin = false;

  void Init() override;
  void Close() override;

  void OnBtnAdAddProgressClick();
  void OnBtnAdGetClick();
  void OnBtnNoThanksClick();
  void OnBtnContinueClick();
  void OnBtnGetClick();

  void UpdateKeys();
  void UpdateCoin();
  // The bar gains the row's share (or the video's) and the page that follows is offered.
  void InitProgressItem(bool isAfterAD);
  void FinishAdAddProgress();
  void FinishAdGet();
  // The next screen of the reward chain: key chest, lucky chest, or the doors and the next level.
  void StartNextLevel();

  static void Register(engine::TypeRegistry& registry);

 private:
  // The bar item, fill and background of the current row (null when the scene has too few).
  engine::SceneObject* Item() const;
  engine::Image* Fill() const;
  engine::Image* FillBg() const;
  // The skin the current row earns; 0 when the row is not in the table.
  int RewardSkin() const;
  void ShowPercent(float fraction);
  void RevealVideoButton(engine::SceneObject& button, ButtonBlink* blink, float delay);
  void RequestVideo(const std::string& tag, void (UIProgress::*reward)());
  void OnFull();
  // Shrinks the buttons, then closes and goes on.
  void Leave(std::vector<engine::SceneObject*> buttons);

  engine::Tween fillTween_, pulseTween_;
};

}  // namespace lockup
