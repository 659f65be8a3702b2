#pragma once
// The lucky chest: one big chest filmed into the screen, opened by a rewarded video; it holds a
// coin amount drawn by weight from the lucky-chest table. Either way the next level follows.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/render/particle_system.h"
#include "engine/render/texture.h"
#include "engine/tween/tween.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/base/better_list.h"
#include "game/base/data_tables.h"
#include "game/screens/ui_base.h"

namespace engine {
class Random;
class Scene;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class BigChest;
class ButtonBlink;

// The off-screen stage a chest screen films: a camera drawing into a new 1024 x 1024 texture
// and a directional light, both for the layer "3DUI" only.
struct ChestStage {
  static constexpr int kTextureSize = 1024;
  static constexpr const char* kLayer = "3DUI";
  engine::SceneObject* cam = nullptr;
  engine::SceneObject* light = nullptr;
  std::shared_ptr<engine::RenderTexture> texture;

  static ChestStage Make(engine::Scene& scene, const std::string& camName, const std::string& lightName,
                         const engine::Vec3& position, bool orthographic, float orthographicSize = 5);
};

class UIReward : public UIBase {
  LOCKUP_COMPONENT(UIReward)

 public:
  static constexpr const char* kPlacement = "Ads_Box";
  static constexpr const char* kChestPath = "3DUI/BaoXiang01";

  engine::Ref<engine::SceneObject> reward, btnAdGet, btnNoThanks, btnContinue;
  std::vector<engine::Ref<engine::Image>> keys;
  engine::Ref<engine::Text> coinNum;
  engine::Ref<engine::RawImage> chestImage;
  engine::Ref<engine::Text> rewardNumText;
  engine::Ref<engine::SceneObject> rewardCoin, coinImage;
  // Content gives the glow's template; after the first visit this is the live glow.
  engine::Ref<engine::SceneObject> boxEffectBgTemplate;
  engine::Ref<engine::SceneObject> tittle;
  engine::Ref<ButtonBlink> adGetButtonBlink;
  engine::Ref<engine::ParticleSystem> openEffect, xingEffect, luodiEffect;

  bool isLock = false;
  engine::Ref<engine::SceneObject> chestCam, dLight;
  engine::Ref<BigChest> chest;
  // The prize of the last opening.
  int prize = 0;

  void Init() override;
  void Close() override;
  void OnBtnAdGetClick();
  void OnBtnNoThanksClick();
  void OnBtnContinueClick();
  void UpdateKeys();
  void InitBaoXiang();
  // The video's reward: the chest opens and pays.
  void OpenBox();

  // The row that the draw r (0 <= r < the weights' sum) falls on, walking the rows in order;
  // rows of weight 0 or less are never hit. -1 when r lies outside every row.
  static int RowAt(const BetterList<Reward_LuckyBox>& rows, int r);
  // A weighted draw: the coins of the row hit, 0 when no row has any weight.
  static int DrawReward(const BetterList<Reward_LuckyBox>& rows, engine::Random& random);
  static int WeightSum(const BetterList<Reward_LuckyBox>& rows);

  static void Register(engine::TypeRegistry& registry);

 private:
  void StartTween();
  void LeaveBehindDoors();
  bool hasGlowInstance_ = false;
  float glowScale_ = 0.01f;
  bool titleHomeKnown_ = false;
  engine::Vec2 titleHome_{0, 0};
};

// Helpers both chest screens use.
namespace chest_ui {
// Shows the object and pops it from scale 0 to 1 with OutBack.
engine::Tween Pop(engine::SceneObject* o, float duration, float delay);
// Shrinks the object to scale 0 with InBack over 0.35 s.
engine::Tween Shrink(engine::SceneObject* o);
void SetShown(engine::SceneObject* o, bool on);
// Coins fly from one widget to another (at once when there is no coin flight in the scene).
void CoinFlight(engine::SceneObject* from, engine::SceneObject* to, std::function<void()> landed);
// The doors close; behind them `between` runs.
void BehindDoors(std::function<void()> between);
}  // namespace chest_ui

}  // namespace lockup
