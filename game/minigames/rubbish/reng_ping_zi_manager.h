#pragma once
// The rubbish throw: paper pieces thrown with a drag into a row of bins, one bin at a time. A bin
// that catches a piece makes way for the next; filling the last wins. Running out of pieces loses,
// with a second chance of one piece per bin left when at least one bin was filled.

#include <string>
#include <vector>

#include "engine/content/asset.h"
#include "engine/content/template.h"
#include "engine/core/ref.h"
#include "game/minigames/mini_game.h"

namespace engine {
class Camera;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class AimLine;
class LaJiTong;
class UIRengZhiTuan;

class RengPingZiManager : public MiniGame<RengPingZiManager> {
  LOCKUP_COMPONENT(RengPingZiManager)

 public:
  static constexpr float kShadowDistance = 16;

  engine::Ref<AimLine> aimLine;
  engine::Asset<engine::Template> ball;
  std::vector<engine::Ref<LaJiTong>> laJiTongs;
  int maxBallCount = 5;
  engine::Ref<engine::SceneObject> key;
  engine::Ref<engine::Camera> cam;

  int index = 0;
  bool isShowKey = false;
  bool isSecondChance = false;
  int LaJiCount = 0;
  int lastCount = 0;

  bool IsLastLaJiTong() const { return index >= int(laJiTongs.size()) - 1; }
  LaJiTong* Current() const;
  void SetLaJiCount(int n) { LaJiCount = n; }
  void Record(const std::string& tName);
  void InToLaJiTong(LaJiTong& bin);
  void Next();
  void TryRestart();
  UIRengZhiTuan* Page() const;

  static void Register(engine::TypeRegistry& registry);
  // A game needs a launch point, a piece to throw and at least one bin with its catching area.
  void CheckLevel(std::vector<std::string>& problems) const override;

 protected:
  void Prepare() override;
  bool Resume() override;
  float ShadowDistance() const override { return kShadowDistance; }
};

}  // namespace lockup
