#pragma once
// Dresses one of the player's first-person hands in the equipped skin: the sleeve and cuff take
// the colour of the skin's forearm, the hand that of the skin's hand (the first parts of those
// bones in the skin's model). The hand's PrimitiveModel lists sleeve, cuff, then the hand's parts.

#include <string>

#include "engine/core/math.h"
#include "game/base/base_behaviour.h"

namespace engine {
class TypeRegistry;
}

namespace lockup {

class ShouSkin : public BaseBehaviour {
  LOCKUP_COMPONENT(ShouSkin)

 public:
  // The rig's bone numbers of the left forearm and hand, as the skins' parts use them.
  static constexpr int kForearmBone = 7, kHandBone = 8;

  struct Colours {
    engine::Color sleeve, hand;
  };
  // The skin model's colours; false when the model has no such parts.
  static bool ColoursOf(const std::string& skinModel, Colours& out);
  void Dress(const Colours& colours);

  static void Register(engine::TypeRegistry& registry);

 protected:
  void Start() override;
};

}  // namespace lockup
