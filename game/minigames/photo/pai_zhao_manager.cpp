/*
 * Runs the round of three photos and decides whether it is won. Prepare() settles the postures
 * asked for in matchOrder; TurnLeft() and TurnRight() step curDir between -1, 0 and 1; PaiZhao()
 * stores curDir in curOrder at index, and after the third photo compares the two lists. isPaiZhao
 * blocks turns and further photos for kLockTime after each one. The textures are held in
 * renderTextures and shown through ris until OnDestroyed() detaches them.
 */
#include "game/minigames/photo/pai_zhao_manager.h"

#include <algorithm>

#include "engine/content/registry.h"
#include "engine/content/template.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/render/texture.h"
#include "engine/ui/image.h"
#include "game/base/extensions.h"
#include "game/base/tools.h"
#include "game/minigames/photo/pai_zhao_cha.h"
#include "game/minigames/photo/ui_pai_zhao.h"
#include "game/flow/mini_game_kind.h"
#include "game/screens/ui_manager.h"
#include "game/services/audio_manager.h"
#include "game/services/platform.h"
#include "game/services/prefs_manager.h"

namespace lockup {

UIPaiZhao* PaiZhaoManager::Page() const {
  if (UIPaiZhao* p = ScreenAs<UIPaiZhao>()) return p;
  // When ScreenAs() has no page, the UI manager is asked for the screen of this kind.
  const MiniGameKind* kind = MiniGameKinds::FindByManager(kTypeName);
  UIManager* ui = UIManager::Instance();
  return kind && ui ? dynamic_cast<UIPaiZhao*>(ui->GameScreen(kind->type)) : nullptr;
}

bool PaiZhaoManager::IsTutorial() const {
  Global* g = Global::Instance();
  PrefsManager* prefs = PrefsManager::Instance();
  return g && prefs && prefs->CurLevel() == g->firstPaiZhao;
}

void PaiZhaoManager::CheckLevel(std::vector<std::string>& problems) const {
  if (!player)
    problems.push_back("PaiZhaoManager: player: missing (the prisoner, with a PaiZhaoCha)");
  else if (!player->GetComponent<PaiZhaoCha>())
    problems.push_back("PaiZhaoManager: player: " + player->name() + " has no PaiZhaoCha");
  if (!c) problems.push_back("PaiZhaoManager: c: missing (the photo camera)");
  if (!sceneCam) problems.push_back("PaiZhaoManager: sceneCam: missing (the scene camera)");
  if (!fxXiangJi) problems.push_back("PaiZhaoManager: fxXiangJi: missing (the camera flash)");
  // The size is checked apart from the values because all_of is true for an empty list. Repeated
  // postures pass: (0, 0, 1) is a valid order.
  const bool postures = std::all_of(matchOrder.begin(), matchOrder.end(), [](int p) { return p >= -1 && p <= 1; });
  if (matchOrder.size() != 3 || !postures)
    problems.push_back("PaiZhaoManager: matchOrder: (" + Tools::JoinList(matchOrder, ',') +
                       "); it needs 3 postures, each -1, 0 or 1");
}

void PaiZhaoManager::Prepare() {
  if (UIPaiZhao* page = Page()) ris = page->ris;
  // The photo camera stays off except for the few frames in which CameraCapture() has it draw.
  if (c) c->SetEnabled(false);
  if (Global::Instance() && !IsTutorial()) {
    PrefsManager* prefs = PrefsManager::Instance();
    // The tutorial never gets here and keeps the order it was given. A saved order is taken only
    // if it holds exactly three postures, since PaiZhao() reads entries 0 to 2; otherwise a
    // shuffled order is used and saved.
    if (prefs && prefs->LockOrder() && prefs->Order() && prefs->Order()->size() == 3) {
      matchOrder = *prefs->Order();
    } else {
      Tools::Shuffle(matchOrder, engine().random());
      if (prefs) prefs->SetLockOrder(matchOrder);
    }
  }
  if (!playerStr && player) playerStr = player->GetComponent<PaiZhaoCha>();
}

// One call moves one step: from 1 the first call gives 0 and the second gives -1, where further
// calls do nothing.
void PaiZhaoManager::TurnLeft() {
  if (isPaiZhao || GameOver() || !playerStr) return;
  UIPaiZhao* page = Page();
  if (curDir == -1) return;
  if (curDir == 0) {
    curDir = -1;
    // The triggers are named opposite to curDir: -1 plays "right" with the board in the right
    // hand, and 1 plays "left" with it in the left.
    playerStr->Turn("right", playerStr->rightHandRoot.get());
    if (page) page->TryHideGesture();
  } else {
    curDir = 0;
    playerStr->Turn("Idle", nullptr);
  }
}

void PaiZhaoManager::TurnRight() {
  if (isPaiZhao || GameOver() || !playerStr) return;
  UIPaiZhao* page = Page();
  if (curDir == 1) return;
  if (curDir == 0) {
    curDir = 1;
    playerStr->Turn("left", playerStr->leftHandRoot.get());
    // With the order -1, 0, 1, the turn for the second photo ends at 0 while index is 1, and the
    // turn for the third ends at 1 while index is 2. Other right turns leave the gesture showing.
    if (page && index == 2) page->TryHideGesture();
  } else {
    curDir = 0;
    playerStr->Turn("Idle", nullptr);
    if (page && index == 1) page->TryHideGesture();
  }
}

void PaiZhaoManager::PaiZhao() {
  // index stays at 3 after the last photo, so no more can be taken while the win or loss is still
  // on its way.
  if (isPaiZhao || index >= 3) return;
  // The flash is made at the first photo that needs it and then reused through psXiangJi.
  if (!psXiangJi && fxXiangJi && sceneCam) {
    if (engine::SceneObject* fx = engine::Instantiate(scene(), *fxXiangJi, &sceneCam->transform())) {
      TransformExtension::SetParentAndReset(fx->transform(), &sceneCam->transform());
      fx->transform().SetLocalPosition({0, 0, 3});
      psXiangJi = fx->GetComponentInChildren<engine::ParticleSystem>(true);
    }
  }
  AudioManager::PlayAudio("10_KuaiMen");
  Invoke([] { AudioManager::PlayAudio("complete"); }, 0.8f);
  Platform::Vibrate(30, 10);
  if (psXiangJi) {
    psXiangJi->object().SetActive(true);
    psXiangJi->Play(true);
  }
  UIPaiZhao* page = Page();
  curOrder[size_t(index)] = curDir;
  if (size_t(index) < ris.size() && ris[size_t(index)]) ris[size_t(index)]->object().SetActive(true);
  isPaiZhao = true;
  Invoke([this] { isPaiZhao = false; }, kLockTime);
  if (page) page->ShowPhoto(index);
  // From here on the photo just taken is index - 1, and index counts the photos taken.
  ++index;
  // CameraCapture() returns before the picture is drawn; the camera fills the texture over the
  // next frames, while isPaiZhao keeps the prisoner from being turned.
  if (size_t(index - 1) < ris.size() && ris[size_t(index - 1)]) ris[size_t(index - 1)]->SetTexture(CameraCapture());
  const bool matched = curOrder[size_t(index - 1)] == matchOrder[size_t(index - 1)];
  if (IsTutorial() && index < 3 && matched && page) page->ShowGesture();
  if (index == 3) {
    std::vector<bool> right;
    bool all = true;
    // All three are compared even after a wrong one, because ShowGous() gets a mark for each
    // photo. Asked (-1, 0, 1) and taken (-1, 1, 1) gives right, wrong, right, and so a loss.
    for (size_t i = 0; i < 3; ++i) {
      right.push_back(curOrder[i] == matchOrder[i]);
      all = all && right.back();
    }
    if (page) page->ShowGous(right);
    if (all) {
      Invoke(
          [] {
            if (UIManager* ui = UIManager::Instance()) ui->ShowSuccessPS();
          },
          kWinEffect);
      // Win() comes 1.8 seconds after the success effect, since both delays count from the photo.
      Invoke([this] { Win(); }, kWinDelay);
    } else {
      Invoke([this] { Lose(); }, kLoseDelay);
    }
  }
  if (playerStr) playerStr->TakeAPhoto();
}

std::shared_ptr<engine::RenderTexture> PaiZhaoManager::CameraCapture() {
  auto rt = std::make_shared<engine::RenderTexture>(kPhotoWidth, kPhotoHeight, 16);
  if (c) {
    // Each photo has a texture of its own, so pointing the camera at a new one leaves the earlier
    // photos as they were.
    c->targetTexture.ptr = rt;
    c->SetEnabled(true);
    // The callback holds a Ref and tests it when it runs, because the camera may be gone by then.
    engine::Ref<engine::Camera> cam(c.get());
    WaitForUpdate(
        [cam] {
          if (cam) cam->SetEnabled(false);
        },
        kCaptureFrames);
  }
  renderTextures.push_back(rt);
  return rt;
}

void PaiZhaoManager::OnDestroyed() {
  // The images come from the page and the camera still points at the last texture, so both are
  // detached before the list gives up its share.
  for (auto& ri : ris)
    if (ri) ri->SetTexture(nullptr);
  if (c) c->targetTexture.ptr.reset();
  renderTextures.clear();
}

void PaiZhaoManager::Register(engine::TypeRegistry& registry) {
  registry.Register<PaiZhaoManager>()
      .Field("fxXiangJi", &PaiZhaoManager::fxXiangJi)
      .Field("sceneCam", &PaiZhaoManager::sceneCam)
      .Field("player", &PaiZhaoManager::player)
      .Field("c", &PaiZhaoManager::c)
      .Field("ris", &PaiZhaoManager::ris)
      .Field("psXiangJi", &PaiZhaoManager::psXiangJi)
      .Field("curDir", &PaiZhaoManager::curDir)
      .Field("matchOrder", &PaiZhaoManager::matchOrder)
      .Field("curOrder", &PaiZhaoManager::curOrder)
      .Field("index", &PaiZhaoManager::index)
      .Field("playerStr", &PaiZhaoManager::playerStr)
      .Field("isPaiZhao", &PaiZhaoManager::isPaiZhao);
}

}  // namespace lockup
