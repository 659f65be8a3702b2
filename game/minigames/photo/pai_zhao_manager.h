#pragma once
// The posture photo: a prisoner stands for three mugshots holding his name board. Sketches show
// the posture each photo needs (facing the camera, or turned to one side or the other); the
// player swipes to turn him and presses the shutter. Each photo is drawn by a second camera into
// a small texture. Three right photos win; any wrong one loses.

#include <memory>
#include <vector>

#include "engine/content/asset.h"
#include "engine/core/ref.h"
#include "game/minigames/mini_game.h"

namespace engine {
class Camera;
class ParticleSystem;
class RawImage;
class RenderTexture;
struct Template;
class TypeRegistry;
}  // namespace engine

namespace lockup {

class PaiZhaoCha;
class UIPaiZhao;

class PaiZhaoManager : public MiniGame<PaiZhaoManager> {
  LOCKUP_COMPONENT(PaiZhaoManager)

 public:
  static constexpr float kShadowDistance = 12;
  static constexpr int kPhotoWidth = 238, kPhotoHeight = 256;
  static constexpr float kLockTime = 1;       // input is ignored this long after a photo
  static constexpr float kWinEffect = 1, kWinDelay = 2.8f, kLoseDelay = 3.8f;
  static constexpr int kCaptureFrames = 2;

  engine::Asset<engine::Template> fxXiangJi;
  engine::Ref<engine::SceneObject> sceneCam;
  engine::Ref<engine::SceneObject> player;
  engine::Ref<engine::Camera> c;
  std::vector<engine::Ref<engine::RawImage>> ris;
  engine::Ref<engine::ParticleSystem> psXiangJi;
  int curDir = 0;
  std::vector<int> matchOrder{-1, 0, 1};
  std::vector<int> curOrder{0, 0, 0};
  int index = 0;
  std::vector<std::shared_ptr<engine::RenderTexture>> renderTextures;
  engine::Ref<PaiZhaoCha> playerStr;
  bool isPaiZhao = false;

  void TurnLeft();
  void TurnRight();
  void PaiZhao();
  // This level is the first posture-photo level: the fixed order and the tutorial gestures.
  bool IsTutorial() const;

  static void Register(engine::TypeRegistry& registry);
  void CheckLevel(std::vector<std::string>& problems) const override;

 protected:
  void Prepare() override;
  float ShadowDistance() const override { return kShadowDistance; }
  void OnDestroyed() override;

 private:
  std::shared_ptr<engine::RenderTexture> CameraCapture();
  UIPaiZhao* Page() const;
};

}  // namespace lockup
