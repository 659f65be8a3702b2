#pragma once
// The result screen in its three modes: won (pays the level's coins, offers them again for a
// video, then leads on through the reward screens), lost (retry), and lost with a second chance
// (a video resumes the level).

#include <functional>
#include <vector>

#include "engine/core/ref.h"
#include "engine/render/particle_system.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/screens/ui_base.h"

namespace engine {
class TimeIgnoreEffect;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class ButtonBlink;

class UIFinal : public UIBase {
  LOCKUP_COMPONENT(UIFinal)

 public:
  engine::Ref<engine::SceneObject> completed, failed, completeTittle, rewardItem, failTittle, heart;
  engine::Ref<engine::SceneObject> btnNoThanks, btnAdDouble, btnAdRetry, btnRetry, btnStore, storeTip;
  std::vector<engine::Ref<engine::Image>> keys;
  engine::Ref<engine::Text> coinNum, rewardMoneyCount;
  engine::Ref<engine::SceneObject> coinIcon, startIcon;
  engine::Ref<ButtonBlink> moneyX2ButtonBlink, secondChanceBlink;
  engine::Ref<engine::ParticleSystem> coinPs;
  // Twinkles round the second-chance button on real time, so it moves on whatever the game clock;
  // drawn over the interface, so it stops when the buttons shrink away or the store opens.
  engine::Ref<engine::TimeIgnoreEffect> secondChanceSparkle;
  int curCoin = 0;
  bool isWin = false;
  bool isSecondChance = false;
  bool isLocked = false;
  bool hasAddCoin = false;

  void Show(bool win, bool secondChance = false);
  void Init(bool win);
  void OnBtnNoThanksClick();
  void OnBtnAdDoubleClick();
  void OnBtnAdRetryClick();
  void OnBtnRetryClick();
  void OnBtnStoreClick();
  void UpdateKeys();
  void UpdateCoin();
  void InitTipPoint();
  // The reward chain after a win: progress, key chest, lucky chest, or the next level.
  void StartNextLevel();

  static void Register(engine::TypeRegistry& registry);

 private:
  void EntryAnimation();
  void PopVideoButton(engine::SceneObject& button, ButtonBlink* blink, float delay);
  void ShowAddCoinAnim(std::function<void()> onComplete);
  void Shrink(engine::SceneObject* button);
  // Doors close; behind them this screen closes and the level resumes (resume) or is made again.
  void RetryBehindDoors(bool resume);
};

}  // namespace lockup
