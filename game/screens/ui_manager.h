#pragma once
// Holds every screen of the main scene and a few shared overlay parts, and owns the top hint
// line, the success effect, the current game page and the back key.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/asset.h"
#include "engine/core/ref.h"
#include "game/base/base_behaviour.h"
#include "game/flow/level_screens.h"
#include "game/screens/ui_base.h"

namespace engine {
class Camera;
class Material;
class ParticleSystem;
class Text;
class TypeRegistry;
class Sprite;
}  // namespace engine

namespace lockup {

class CoinAnim;
class UIExit;
class UIFinal;
class UILoading;

class UIManager : public SceneSingleton<UIManager>, public LevelScreens {
  LOCKUP_COMPONENT(UIManager)

 public:
  // Mini-game screens, one per kind.
  engine::Ref<UIBase> uiDaErGuang, uiDuoZiDan, uiHuanWeiZhi, uiJiChe, uiLianXian, uiPaiZhao, uiRengFeiBiao,
      uiRengZhiTuan, uiYueYu, uiZaLanQiu, uiZhaoJingCha, uiZhaoYuYou, uiDuiHua;
  engine::Ref<UILoading> uiLoading;
  engine::Ref<UIBase> uiMain;
  engine::Ref<UIBase> uiSettings;
  engine::Ref<UIBase> uiGame;
  engine::Ref<UIFinal> uiFinal;
  engine::Ref<UIBase> uiProgress, uiReward, uiStore, uiBestReward, uiRate;
  engine::Ref<UIExit> uiExit;
  engine::Ref<UIBase> uiPoint;
  engine::Ref<CoinAnim> coinAnim;
  // Drawn over the icons of locked skins in the store.
  engine::Asset<engine::Material> shadowMat;
  engine::Ref<UIBase> curGamePage;
  engine::Ref<engine::Camera> uiCamera;
  engine::Ref<engine::ParticleSystem> successPS;
  engine::Ref<engine::SceneObject> topHint;
  engine::Ref<engine::Text> hintText;
  TimerHandle hideInvoke;

  // The goal of a mini-game kind, shown in the top hint line; empty for other kinds.
  static std::string HintFor(int type);
  // The screen of a mini-game kind, placed on the canvas from the kind's template at start.
  UIBase* GameScreen(int type) const;

  void ShowTopHint();
  void HideTopHint();
  void ShowSuccessPS();
  // Coins fly from one widget to another; the sound follows 0.1 s later.
  void ShowCoinAnim(engine::Transform& start, engine::Transform& end, std::function<void()> onComplete);
  engine::Sprite GetAtlasSprite(const std::string& resName) const;
  void SetCurGamePage(UIBase* page) { curGamePage = page; }
  void CloseCurGamePage();
  // The phone's back key, by the screens' priorities.
  void OnBackKey();

  // What the level flow asks of the screens.
  void ShowLoading() override;
  void StartLoadingProgress(std::function<void()> onClosed) override;
  void ShowMainPage() override;
  void ShowResult(bool win, bool secondChance) override;

  static void Register(engine::TypeRegistry& registry);

 protected:
  void OnAwake() override;

 private:
  // Places every kind's screen on the canvas, under the other screens, and fills its ui field.
  void PlaceGameScreens();
  std::vector<std::pair<int, engine::Ref<UIBase>>> gameScreens_;

 protected:
  void Start() override;
  void Update() override;
};

}  // namespace lockup
