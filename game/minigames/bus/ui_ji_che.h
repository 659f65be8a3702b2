#pragma once
// The bus-loading screen: the hold hint, the count of prisoners on the bus and still waiting,
// the banners for a well-filled bus, and the checkpoint row of buses.

#include "engine/core/ref.h"
#include "game/minigames/mini_game.h"
#include "game/screens/ui_base.h"

namespace engine {
class Image;
class Text;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class UIJiChe : public UIBase {
  LOCKUP_COMPONENT(UIJiChe)

 public:
  // Fewest passengers for each banner.
  static constexpr int kGood = 44, kAmazing = 49, kPerfect = 54;

  engine::Ref<engine::Image> amazing, good, perfect;
  engine::Ref<engine::SceneObject> hint;
  bool hasHide = false;
  engine::Ref<engine::Text> onBoard, waiting;  // the counters

  void Init() override;
  void Close() override;
  void ShowPoint(int cur, int max);
  void ShowHint();
  // The banner a bus leaving with peopleCount passengers earns.
  void ShowHint(int peopleCount);
  void HideHint();
  void ShowCount(int inBus, int capacity, int inYard);

  // The banner for a count: nullptr below kGood.
  engine::Image* BannerFor(int peopleCount) const;

  static void Register(engine::TypeRegistry& registry);

 private:
  minigame::PulsingHint pulse_;
};

}  // namespace lockup
