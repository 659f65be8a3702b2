/*
 * Builds a character under playerRoot and has a camera draw it into a texture, which screens then
 * show as an image. Start instantiates the character and its board, makes the texture and only
 * then runs the skin's own preview set-up; ChangeSkin works on what Start made. UI3dView polls
 * from Update until the singleton and its texture exist, then hooks up the image and may ask for a
 * skin once.
 */
#include "game/rewards/ui3d.h"

#include "engine/content/registry.h"
#include "engine/core/layers.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/ui/image.h"
#include "game/flow/global.h"
#include "game/rewards/charater_skin.h"

namespace lockup {

namespace {
void Reset(engine::Transform& t) {
  t.SetLocalPosition({0, 0, 0});
  t.SetLocalEulerAngles({0, 0, 0});
  t.SetLocalScale({1, 1, 1});
}

// A direct child of that name first, else each child's subtree in order.
engine::Transform* FindDeep(engine::Transform& parent, const std::string& name) {
  for (engine::Transform* child : parent.children())
    if (child->object().name() == name) return child;
  for (engine::Transform* child : parent.children())
    if (engine::Transform* found = FindDeep(*child, name)) return found;
  return nullptr;
}
}  // namespace

int UI3d::Layer() const {
  // A negative result means the name is unknown; layer 0 stands in, so SetLayer gets no negative
  // index.
  int layer = engine().Get<engine::LayerNames>().Find(kLayer);
  return layer < 0 ? 0 : layer;
}

void UI3d::Start() {
  const int layer = Layer();
  engine::Transform& root = playerRoot ? playerRoot->transform() : transform();
  if (!playerTemplate) {
    engine::log::Error("UI3d: no player template on ", object().name());
  } else if (engine::SceneObject* player = engine::Instantiate(scene(), *playerTemplate, &root)) {
    player_ = player;
    Reset(player->transform());
    mAnimator = player->GetComponent<engine::Animator>();
    if (mAnimator && rac) mAnimator->SetRuntimeAnimatorController(rac.ptr);
    charaterSkin = player->GetComponent<CharaterSkin>();
    if (!charaterSkin) engine::log::Error("UI3d: the player template has no CharaterSkin");
    if (charaterSkin && charaterSkin->currSkin) charaterSkin->currSkin->SetLayer(layer);

    if (paiziTemplate) {
      // The board hangs from this bone so that it follows the pose; without the bone it hangs from
      // the character itself, with the same local offset.
      engine::Transform* hand = FindDeep(player->transform(), "Bone001");
      if (engine::SceneObject* board = engine::Instantiate(scene(), *paiziTemplate, hand ? hand : &player->transform())) {
        paizi = board;
        engine::Transform& t = board->transform();
        t.SetLocalPosition({0.059f, 0.016f, 0.016f});
        t.SetLocalEulerAngles({-2.537f, -92.036f, -92.245f});
        t.SetLocalScale({1, 1, 1});
        board->SetActive(false);
        board->SetLayer(layer);
      }
    }
  }

  // Made even when the character could not be created, so UI3dView still gets a texture and stops
  // polling; ChangeSkin then just logs an error.
  renderTexture = std::make_shared<engine::RenderTexture>(kTextureSize, kTextureSize, 16);
  renderTexture->filter = engine::FilterMode::Bilinear;
  renderTexture->mipmaps = false;
  renderTexture->anisoLevel = 4;
  if (cam) cam->SetTargetTexture(renderTexture);

  if (charaterSkin) charaterSkin->InitInUI3D();
}

void UI3d::ChangeSkin(int id, bool isPlayPose) {
  if (!charaterSkin) return engine::log::Error("UI3d: ChangeSkin before the preview character exists");
  charaterSkin->ChangeSkin(id);
  // currSkin is read again after the change, so the preview layer goes onto whatever skin is now
  // current.
  if (charaterSkin->currSkin) charaterSkin->currSkin->SetLayer(Layer());
  if (paizi) paizi->SetActive(!isPlayPose);
  engine::Animator* animator = charaterSkin->mAnimator.get();
  if (!animator) return;
  if (!isPlayPose) return animator->Play(kBoardState, -1, 0);
  Global* global = Global::Instance();
  if (!global) return;
  // A skin with no row in skinDic leaves the animator in its present state, though the board is
  // already hidden.
  auto row = global->skinDic.find(id);
  if (row != global->skinDic.end()) animator->Play(row->second.pose, -1, 0);
}

void UI3d::Register(engine::TypeRegistry& registry) {
  registry.Register<UI3d>()
      .Field("cam", &UI3d::cam)
      .Field("playerRoot", &UI3d::playerRoot)
      .Field("rac", &UI3d::rac)
      .Field("playerTemplate", &UI3d::playerTemplate)
      .Field("charaterSkin", &UI3d::charaterSkin)
      .Field("mAnimator", &UI3d::mAnimator)
      .Field("paizi", &UI3d::paiziTemplate)
      .Field("direLight", &UI3d::direLight);
}

void UI3dView::Update() {
  if (shown_) return;
  UI3d* preview = UI3d::Instance();
  if (!preview || !preview->GetRenderTexture()) return;  // the preview starts later
  // Latched before the image lookup: the set-up runs once, and later edits of skin or pose have no
  // effect.
  shown_ = true;
  if (auto* image = object().GetComponent<engine::RawImage>()) image->SetTexture(preview->GetRenderTexture());
  if (skin > 0) preview->ChangeSkin(skin, pose);
}

void UI3dView::Register(engine::TypeRegistry& registry) {
  registry.Register<UI3dView>().Field("skin", &UI3dView::skin).Field("pose", &UI3dView::pose);
}

}  // namespace lockup
