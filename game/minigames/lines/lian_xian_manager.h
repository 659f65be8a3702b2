#pragma once
// Line matching: a whiteboard shows three pictures on the left and three on the right. The
// player draws a line with a finger from a picture to its partner: a right pair turns green and
// stays, anything else is wiped. Three pairs win; there is no way to lose.

#include <string>
#include <vector>

#include "engine/content/asset.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "game/minigames/mini_game.h"
#include "game/screens/ui_listener.h"

namespace engine {
class Animator;
class Camera;
class Material;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class LianXianLine;

class LianXianManager : public MiniGame<LianXianManager> {
  LOCKUP_COMPONENT(LianXianManager)

 public:
  static constexpr float kShadowDistance = 16;
  static constexpr float kWinDelay = 1.6f;  // from the third pair to the result
  static constexpr const char* kBoardTag = "WhiteBoard";

  engine::Asset<engine::Material> redMat;  // the level's; nothing depends on it
  engine::Asset<engine::Material> greenMat;
  engine::Ref<engine::Camera> cam;
  engine::Ref<engine::Animator> passAnim;
  std::vector<engine::Ref<LianXianLine>> line;
  std::vector<engine::Ref<engine::SceneObject>> left, right;  // the pictures' centres
  std::vector<int> answer;  // left picture i pairs with right picture answer[i]
  std::vector<bool> leftCheck{false, false, false}, rightCheck{false, false, false};
  int startIndex = -1;
  bool isLeft = false;
  int lineIndex = 0;
  float maxDst = 0.0225f;  // squared distance from a picture's centre that counts as on it

  // A touch at p counts as on the picture centred at c: the squared distance below maxDst.
  static bool Within(const engine::Vec3& c, const engine::Vec3& p, float maxDst);

  void CheckStart(PointerEventData& ped);
  void Move(PointerEventData& ped);
  void CheckEnd(PointerEventData& ped);

  static void Register(engine::TypeRegistry& registry);
  // The board, the camera, the three lines and pictures of each side and a pairing of them.
  void CheckLevel(std::vector<std::string>& problems) const override;

 protected:
  float ShadowDistance() const override { return kShadowDistance; }

 private:
  engine::Vec3 GetHitPoint(const PointerEventData& ped) const;
  void AddLinePoint(const engine::Vec3& pos);
  void Win();
  bool Near(const engine::Ref<engine::SceneObject>& picture, const engine::Vec3& p) const;
};

}  // namespace lockup
