#pragma once
// The key chest: nine small chests filmed into a 3 x 3 grid and three keys, each opening one
// chest of the player's choice. Every chest holds coins except one opening per visit (the ninth
// at the latest), the best prize: a skin not yet owned from the key-chest table, else coins.
// Out of keys, a rewarded video gives three more until all nine are open.

#include <functional>
#include <memory>
#include <vector>

#include "engine/core/ref.h"
#include "engine/render/texture.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/base/better_list.h"
#include "game/base/data_tables.h"
#include "game/screens/ui_base.h"

namespace engine {
class Random;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class BestGrid;
class ButtonBlink;
class LittleChest;

class UIBestReward : public UIBase {
  LOCKUP_COMPONENT(UIBestReward)

 public:
  static constexpr const char* kPlacement = "Ads_Key";
  static constexpr const char* kChestPath = "3DUI/BaoXiang02";
  static constexpr int kCells = 9;
  static constexpr int kKeys = 3;
  static constexpr int kBestCoins = 200;
  static constexpr float kChestScale = 3.98f;
  static constexpr float kChestSpacing = 1.17f;

  engine::Ref<engine::Image> bestIcon;
  std::vector<engine::Ref<BestGrid>> bestGrids;
  engine::Ref<engine::SceneObject> key;
  std::vector<engine::Ref<engine::Image>> keys;
  engine::Ref<engine::Text> coinNum;
  engine::Ref<engine::SceneObject> coinIcon;
  engine::Ref<engine::SceneObject> btnAdAddKey, btnNoThanks, btnContinue;
  engine::Ref<engine::SceneObject> bestPage;
  engine::Ref<engine::RawImage> chestImage, chaImage;
  engine::Ref<engine::SceneObject> rewardMoneyItem;
  engine::Ref<engine::Text> bestPageRewardMoneyText;
  engine::Ref<engine::SceneObject> bestSkinItem, bestMoneyItem;
  engine::Ref<engine::SceneObject> bestTittle, gridsBg, bestPageTittle;
  engine::Ref<ButtonBlink> adButtonBlink;
  engine::Ref<engine::SceneObject> btnBestContinue, bestEffect;

  int bestChaID = -1;
  bool isLocked = false;
  int keyCount = 0;
  int openTimes = 0;
  engine::Ref<engine::SceneObject> chestCam, dLight;
  std::vector<engine::Ref<LittleChest>> chests;
  bool hasOpenBest = false;
  int bestMoney = 0;

  void Init() override;
  void Close() override;
  void ClickGrid(int index);
  void OnBtnAddKeyClick();
  void OnBtnNoThanksClick();
  void OnBtnContinueClick();
  void OnBtnBestPageContinueClick();
  void InitBaoXiang();
  // The video's reward: three keys for this visit and for the store.
  void AddKey();

  // What one opening yields, from the draw b (1..12).
  struct Opening {
    int coins = 0;
    bool isBest = false;
  };
  // openTimes counts this opening; the best comes with b = 1 or with the ninth opening, once.
  static Opening Draw(int b, int openTimes, bool hasOpenBest, engine::Random& random);
  // The row whose skins make the best prize: the last row flagged both best and skin, else the
  // row at index 5; -1 when the table has neither.
  static int BestSkinRow(const BetterList<Reward_KeyBox>& rows);
  // The last skin of that row the player does not own; -1 when every one is owned.
  static int BestSkin(const BetterList<Reward_KeyBox>& rows, const std::function<bool(int)>& owned);
  // The coins of a coin best prize: drawn from the first row flagged best; a row that lists
  // skins has no coin range, and then the best pays the fixed 200.
  static int BestCoins(const BetterList<Reward_KeyBox>& rows, engine::Random& random);

  static void Register(engine::TypeRegistry& registry);

 private:
  void SetUpBest();
  void StartTween();
  void ShowBestPage();
  void OutOfKeys();
  void ShowKeyIcons();
  void Leave(engine::SceneObject* a, engine::SceneObject* b);
  void PopDrop(engine::SceneObject* o, engine::Vec2 home);
  std::vector<engine::Vec2> coinHome_, bestHome_;
  engine::Vec2 titleHome_{0, 0}, keyBarHome_{0, 0}, pageTitleHome_{0, 0};
  engine::Vec3 bestEffectScale_{1, 1, 1};
  bool homesKnown_ = false;
};

}  // namespace lockup
