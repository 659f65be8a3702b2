#pragma once
// The throwing hand: it flicks forward on a throw (the held dart gone), and when darts remain it
// draws back with a new dart and is ready again 1.1 s after the throw. Its sleeve wears the
// equipped skin's colours.

#include <nlohmann/json_fwd.hpp>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "game/base/base_behaviour.h"

namespace engine {
class TypeRegistry;
}

namespace lockup {

class FeiBiaoShou : public BaseBehaviour {
  LOCKUP_COMPONENT(FeiBiaoShou)

 public:
  static constexpr float kFlick = 60;  // degrees about the hand's forward axis

  engine::Ref<engine::SceneObject> shou;     // the hand
  engine::Ref<engine::SceneObject> feiBiao;  // the dart held in the hand
  engine::Ref<engine::SceneObject> point;    // where thrown darts start
  std::vector<int> sleeve;  // the hand's model parts that are the sleeve
  std::vector<int> cuff;    // and its cuff

  struct Sleeve {
    engine::Color sleeve, cuff;
  };
  static constexpr const char* kForearm = "Bip001 R Forearm";
  // What a skin model wears on the throwing forearm: the colour of its first capsule there, and
  // of a band (cylinder) round it, or the sleeve's a shade darker. False when it has no forearm.
  static bool SleeveOf(const nlohmann::json& skinModel, Sleeve& out);
  // Colours the sleeve and cuff parts as the skin wears them.
  void Dress(int skinID);

  bool CanShoot() const { return canShoot_; }
  void Shoot();
  void Suo();
  void Revert();

  static void Register(engine::TypeRegistry& registry);

 protected:
  void Start() override;

 private:
  void Turn(float degrees, float duration);
  bool canShoot_ = true;
};

}  // namespace lockup
