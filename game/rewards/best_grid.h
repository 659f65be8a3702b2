#pragma once
// One cell of the key chest's 3 x 3 grid: what its chest held and whether it is open.

#include "engine/core/ref.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/screens/ui_listener.h"

namespace engine {
class TypeRegistry;
}

namespace lockup {

class BestGrid : public UIListener {
  LOCKUP_COMPONENT(BestGrid)

 public:
  engine::Ref<engine::SceneObject> coin;  // the coin prize
  engine::Ref<engine::Image> best;        // the best skin's icon
  engine::Ref<engine::Image> bg;          // the cell
  engine::Ref<engine::Text> coinNum;
  engine::Ref<engine::SceneObject> openEffect;

  bool IsSkin = false;
  int MoneyCount = 0;
  bool IsBest = false;
  int Index = 0;
  bool IsOpened = false;

  // Bound to the cell's button: asks the key chest to open this cell.
  void Click();

  static void Register(engine::TypeRegistry& registry);
};

}  // namespace lockup
