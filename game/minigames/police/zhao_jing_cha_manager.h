#pragma once
// The police search: the player hides behind cover and, while the finger is down, reaches out
// and looks around by dragging. An officer kept under the reticle in the screen's middle for his
// progress time is found and turns grey; one watched for more than his turn delay notices the
// player, turns and sweeps a red view cone onto him, and looking out while it rests there loses.
// Finding every officer wins. A level may also place a key to spot.

#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "game/minigames/mini_game.h"

namespace engine {
class TypeRegistry;
}

namespace lockup {

class JingChaCtrl;
class ShouCtrl;
class UIZhaoJingCha;

class ZhaoJingChaManager : public MiniGame<ZhaoJingChaManager> {
  LOCKUP_COMPONENT(ZhaoJingChaManager)

 public:
  static constexpr float kShadowDistance = 16;
  static constexpr float kWinDelay = 1.5f;
  static constexpr float kLoseDelay = 1.5f;
  // Squared reference pixels from the screen's centre (the depth term included) within which an
  // officer is in view: about 100 pixels.
  static constexpr float kInViewSqr = 10000;

  std::vector<engine::Ref<JingChaCtrl>> jingChas;
  engine::Ref<ShouCtrl> shou;
  engine::Ref<engine::SceneObject> key;  // optional: spotted under the reticle, it flies to the key slots
  engine::Vec3 screenPos{0};
  engine::Vec3 screenOffset{0};
  float scale = 1;
  bool IsEnd = false;
  bool isShowKey = false;
  int lastCount = 0, curCount = 0;

  // The player's eye: the hands' camera.
  engine::Vec3 PlayerPos() const;
  UIZhaoJingCha* Page() const { return ui_.get(); }

  void Shen();
  void Suo();
  void Rotate(engine::Vec2 delta);
  // An officer whose cone rests on the player: only a player looking out is caught.
  void TryLose();
  // The point is within reach of the reticle, through the hands' camera.
  bool IsInView(const engine::Vec3& world);
  bool IsInView(const JingChaCtrl& jingCha);

  static void Register(engine::TypeRegistry& registry);

 protected:
  void Prepare() override;
  void Play() override;
  float ShadowDistance() const override { return kShadowDistance; }
  void Update() override;

 private:
  void CheckWin();
  void TryGetKey();
  int OfficerCount() const { return int(jingChas.size()); }

  // Outlines the officer under the reticle (none: no one).
  void Highlight(JingChaCtrl* jingCha);

  engine::Ref<UIZhaoJingCha> ui_;
  engine::Ref<JingChaCtrl> highlighted_;
};

}  // namespace lockup
