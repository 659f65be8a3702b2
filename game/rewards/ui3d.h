#pragma once
// The character preview: one off-screen character under playerRoot, filmed by `cam` into a square
// render texture that screens show in a raw image. ChangeSkin dresses it and picks its pose:
// standing with the name board ("ruyuzhao") or the skin's own showcase pose.

#include <memory>

#include "engine/anim/animator.h"
#include "engine/anim/controller.h"
#include "engine/content/asset.h"
#include "engine/content/template.h"
#include "engine/core/ref.h"
#include "engine/render/camera.h"
#include "engine/render/texture.h"
#include "game/base/base_behaviour.h"

namespace engine {
class TypeRegistry;
}

namespace lockup {

class CharaterSkin;

class UI3d : public Singleton<UI3d> {
  LOCKUP_COMPONENT(UI3d)

 public:
  static constexpr int kTextureSize = 1024;
  static constexpr const char* kLayer = "3DUI_Player";
  static constexpr const char* kBoardState = "ruyuzhao";

  engine::Ref<engine::Camera> cam;
  std::shared_ptr<engine::RenderTexture> renderTexture;
  engine::Ref<engine::SceneObject> playerRoot;
  engine::Asset<engine::AnimatorController> rac;
  engine::Asset<engine::Template> playerTemplate;
  engine::Ref<CharaterSkin> charaterSkin;
  engine::Ref<engine::Animator> mAnimator;
  // Content gives the name board's template ("paizi"); once started this is the live board.
  engine::Asset<engine::Template> paiziTemplate;
  engine::Ref<engine::SceneObject> paizi;
  engine::Ref<engine::SceneObject> direLight;

  // Made when the component starts; kept for the component's life.
  const std::shared_ptr<engine::RenderTexture>& GetRenderTexture() const { return renderTexture; }
  // Dresses the preview character in skin `id`. isPlayPose false: the name board and "ruyuzhao";
  // true: no board, the skin's showcase pose.
  void ChangeSkin(int id, bool isPlayPose);

  // The preview character (none before the component started).
  engine::SceneObject* player() const { return player_.get(); }

  static void Register(engine::TypeRegistry& registry);

 protected:
  void Start() override;

 private:
  int Layer() const;
  engine::Ref<engine::SceneObject> player_;
};

// A raw image that shows the preview's render texture, for screens laid out in content alone.
// With `skin` above 0 it also dresses the preview once (`pose`: the showcase pose, else the board).
class UI3dView : public BaseBehaviour {
  LOCKUP_COMPONENT(UI3dView)

 public:
  int skin = 0;
  bool pose = false;

  static void Register(engine::TypeRegistry& registry);

 protected:
  void Update() override;

 private:
  bool shown_ = false;
};

}  // namespace lockup
