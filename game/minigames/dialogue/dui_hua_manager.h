#pragma once
// The interrogation: the interrogator says a line, the player picks one of two answers, the
// interrogator replies, through the tree the level asset holds, until a reply ends it won or
// lost. Each ending plays its scene (the camera swings round to the player's prisoner) before the
// result. A loss is plain: no second chance, a retry reloads the level.

#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "game/minigames/mini_game.h"

namespace engine {
class Transform;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class DuiHua;
class DuiHuaCha;
class ShenXunGuan;
class UIDuiHua;

class DuiHuaManager : public MiniGame<DuiHuaManager> {
  LOCKUP_COMPONENT(DuiHuaManager)

 public:
  static constexpr float kShadowDistance = 10;
  // After the choice that ends the dialogue.
  static constexpr float kWinScene = 1.5f, kWinResult = 4.5f;
  static constexpr float kLoseSlam = 0.25f, kLoseScene = 1, kLoseResult = 3.5f;
  // Within the ending scene.
  static constexpr float kCameraMove = 1, kWinPose = 0.9f, kLoseFailed = 0.5f, kLosePose = 0.9f;

  engine::Ref<ShenXunGuan> shenXunGuan;
  engine::Ref<DuiHua> startQuestion;
  engine::Ref<DuiHuaCha> player;
  engine::Ref<engine::SceneObject> cam;     // the camera's object
  engine::Ref<engine::SceneObject> camPos;  // where the camera goes for the ending scene
  engine::Ref<DuiHua> curQuestion, curAnswer1, curAnswer2;
  bool isEnd = false;

  void Answer1();
  void Answer2();

  static void Register(engine::TypeRegistry& registry);
  // The tree's rules, and the parts the ending scenes need.
  void CheckLevel(std::vector<std::string>& problems) const override;

 protected:
  void Prepare() override;
  void Play() override;
  float ShadowDistance() const override { return kShadowDistance; }

 private:
  void Answer(DuiHua* answer);
  void Won();
  void Lost();
  // Closes the game page, brings out the player's prisoner and moves the camera to `camPos`.
  void EndingScene();
  UIDuiHua* Page() const;
};

}  // namespace lockup
