#pragma once
// The darts screen: the score against the target, a dart icon for each dart of the level (lit
// while still to throw), the marker over the board's aim point, the board's numbers round its
// rim, the praise banners, the points of each throw popping up where the dart lands, and the tap
// hint.

#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "game/minigames/mini_game.h"
#include "game/screens/ui_base.h"

namespace engine {
class Image;
class RectTransform;
class Text;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class UIRengFeiBiao : public UIBase {
  LOCKUP_COMPONENT(UIRengFeiBiao)

 public:
  engine::Ref<engine::Image> amazing, good, perfect;
  std::vector<engine::Ref<engine::Image>> feiBiaos;
  engine::Ref<engine::RectTransform> aim;
  engine::Ref<engine::Text> curScore;
  engine::Ref<engine::Text> addScore;
  engine::Ref<engine::SceneObject> hint;
  bool hasHide = false;
  std::vector<engine::Ref<engine::Text>> numbers;  // the board's numbers, segment by segment

  void Init() override;
  void SetScore(int score);
  void SetFeiBiaoCount(int count, int max);
  void ShowHint();
  void HideHint();
  // The praise for a throw's points: amazing from 50, perfect from 30, good from 20.
  void ShowHint(int score);
  // "+points", popping up at the anchored position where the dart lands.
  void ShowAddScore(int add, engine::Vec2 pos);
  void SetAimPos(engine::Vec2 pos);
  void SetNumberPos(int segment, engine::Vec2 pos);
  // The banner a throw of `score` points earns, or none.
  engine::Image* BannerFor(int score) const;

  static void Register(engine::TypeRegistry& registry);

 private:
  minigame::PulsingHint pulse_;
};

}  // namespace lockup
