#pragma once
// The skin store: the player's character turning in the live preview, and two tabs of skin cells.
// Classic skins sit on a strip of two pages of six that slides by drag or arrows; coins buy a
// random locked skin of the page shown, at a price that grows with each purchase, revealed after
// a run of highlights. Progression skins (won on the progress bar) can only be worn. A video
// gives coins. Closing tells the game when the worn skin changed.

#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "game/screens/ui_base.h"

namespace engine {
class Graphic;
class TypeRegistry;
class Random;
}  // namespace engine

namespace lockup {

class ButtonBlink;
class Dragger;
class EventListener;
class StoreGrid;

class UIStore : public UIBase {
  LOCKUP_COMPONENT(UIStore)

 public:
  static constexpr int GridCountInPage = 6;
  // The strip's anchored x for each page, its drag limits, and where a drag-end changes page.
  static constexpr float kPageX[2] = {0, -720};
  static constexpr float kDragMin = -1000, kDragMax = 280;
  static constexpr float kLeavePage0 = -45, kLeavePage1 = -675;
  static constexpr float kSlideTime = 0.4f;
  // The purchase run: highlights shown before the reveal.
  static constexpr int kHighlights = 16;

  engine::Ref<engine::SceneObject> classic, progression;
  engine::Ref<engine::Text> coinNum;
  engine::Ref<engine::Image> btnClassic, btnProgression;
  std::vector<engine::Ref<StoreGrid>> classicGrids, progressionGrids;
  engine::Ref<engine::Text> unlockNum;
  engine::Ref<engine::Image> startIcon, endIcon;
  engine::Ref<engine::RawImage> playerRawImage;
  engine::Ref<engine::Text> adNum;
  engine::Ref<engine::Button> btnUnlock;
  engine::Ref<engine::SceneObject> btnAdAdd;
  engine::Ref<ButtonBlink> buttonBlink;
  engine::Ref<engine::Image> leftBtn, rightBtn;
  engine::Sprite arrowEnableSprite, arrowDisableSprite;
  engine::Ref<engine::Image> pageIndexImage0, pageIndexImage1;
  engine::Sprite pageIndexEnableSprite, pageIndexDisableSprite;
  engine::Ref<Dragger> dragger;
  engine::Ref<engine::RectTransform> dragItem;

  bool isClassic = true;
  int curCoin = 0;
  bool isLocked = false;
  int enterSkinID = 0;
  engine::Quat playerOriQua{1, 0, 0, 0};
  double checkTime = -1;
  std::vector<engine::Ref<engine::Graphic>> imgs;
  int pageIndex = 0;

  void Init() override;
  void Close() override;
  void CheckBtn();

  void OnBtnBackClick();
  void OnBtnClassicClick();
  void OnBtnProgressionClick();
  void OnBtnUnlockClick();
  void OnBtnAdAddClick();
  void ClickLeftBtn();
  void ClickRightBtn();

  void OnClickClassic(StoreGrid& grid);
  void OnClickProgression(StoreGrid& grid);
  void OnDragItem(engine::Vec2 delta);
  void OnEndDragItem();
  void OnDragCha(EventListener& listener, engine::PointerEventData& e);
  void UpdatePageState();
  void UpdateUnlockRandomBtn();

  // The price of the next purchase.
  int Price() const;
  // Indexes of the cells of the page shown whose skin is not owned, in cell order.
  std::vector<int> Candidates() const;
  // The page a drag that ended at anchored x selects, from the page it started on.
  static int PageAfterDrag(int page, float x);
  // The cell the purchase run highlights next: any candidate but the one lit now.
  static int NextHighlight(const std::vector<int>& candidates, int lit, engine::Random& random);
  // Seconds the run waits after its count-th highlight.
  static float HighlightWait(int count) { return 0.1f + 0.2f * float(count / 15); }

  static void Register(engine::TypeRegistry& registry);

 protected:
  void Update() override;

 private:
  void RefreshTabs();
  void InitClassic();
  void InitProgression();
  void InitClassicCells();
  void SlideTo(int page);
  void UnlockItem(int index);
  void UnlockCoroutine(int unlockIndex, std::vector<int> candidates);
  void HighlightStep(int unlockIndex, std::vector<int> candidates, int count, int lit);
  void OnVideoReward();
  void ShowCoins();
  void ResetCells();

  // Bumped at every opening and closing: late callbacks of an earlier opening (a coin flight
  // still landing after the back key) see it changed and do nothing.
  int session_ = 0;
};

}  // namespace lockup
