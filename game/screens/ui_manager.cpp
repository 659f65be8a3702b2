#include "game/screens/ui_manager.h"

#include "engine/content/registry.h"
#include "engine/core/input.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/sprite.h"
#include "engine/render/material.h"
#include "engine/ui/text.h"
#include "game/core/global.h"
#include "game/rewards/coin_anim.h"
#include "game/screens/ui_final.h"
#include "game/screens/ui_loading.h"
#include "game/services/audio_manager.h"

namespace lockup {

std::string UIManager::HintFor(int type) {
  static const char* const hints[] = {
      "Slap your opponent!",
      "Deal with the police correctly.",
      "Dodge the attack and fight back.",
      "Choose the cup with money!",
      "Put all prisoners inside the buses.",
      "Connect related things with lines!",
      "Take pictures with correct posture.",
      "Reach the given score.",
      "Throw rubbish in the bin.",
      "Follow the police and escape!",
      "Play dodgeball with others!",
      "Throw money to other prisoners.",
  };
  return type >= 1 && type <= 12 ? hints[type - 1] : "";
}

void UIManager::Start() {
  if (!uiCamera)
    if (engine::SceneObject* cam = scene().Find("UICamera")) uiCamera = cam->GetComponent<engine::Camera>();
  if (auto* canvas = GO->GetComponent<engine::Canvas>(); canvas && !canvas->worldCamera && uiCamera)
    canvas->worldCamera = uiCamera.get();
  if (successPS) successPS->object().SetActive(false);
}

void UIManager::ShowTopHint() {
  Global* g = Global::Instance();
  if (!g) return;
  if (hintText) hintText->SetText(HintFor(g->CurLevel.type));
  if (topHint) topHint->SetActive(true);
  StopInvoke(hideInvoke);
  hideInvoke = TimerHandle();
}

void UIManager::HideTopHint() {
  hideInvoke = Invoke(
      [this] {
        if (topHint) topHint->SetActive(false);
      },
      2);
}

void UIManager::ShowSuccessPS() {
  AudioManager::PlayAudio("UI_success", 1);
  if (!successPS) return;
  successPS->object().SetActive(true);
  successPS->Play();
  Invoke(
      [this] {
        if (successPS) successPS->object().SetActive(false);
      },
      5);
}

void UIManager::ShowCoinAnim(engine::Transform& start, engine::Transform& end, std::function<void()> onComplete) {
  Invoke([] { AudioManager::PlayAudio("UI_cash"); }, 0.1f);
  if (coinAnim) coinAnim->Play(start.position(), end.position(), std::move(onComplete));
}

engine::Sprite UIManager::GetAtlasSprite(const std::string& resName) const {
  return engine::Sprite::Find(engine().Get<engine::Resources>(), resName);
}

void UIManager::CloseCurGamePage() {
  if (UIBase* page = curGamePage.get()) page->Close();
  curGamePage.reset();
}

void UIManager::Update() {
  if (engine().Get<engine::Input>().keyDown(engine::Key::Back)) OnBackKey();
}

void UIManager::OnBackKey() {
  auto open = [](const auto& ref) { return ref && ref->isOpen(); };
  if (open(uiExit)) return uiExit->Back();
  if (open(uiRate)) return uiRate->Back();
  if (open(uiSettings)) return uiSettings->Back();
  if (open(uiStore)) return uiStore->Back();
  if (open(uiLoading) || open(uiFinal) || open(uiReward) || open(uiBestReward) || open(uiProgress) ||
      open(uiGame) || !open(uiMain))
    return;
  if (uiExit) uiExit->Show();
}

void UIManager::Register(engine::TypeRegistry& registry) {
  registry.Register<UIManager>()
      .Field("uiDaErGuang", &UIManager::uiDaErGuang)
      .Field("uiDuoZiDan", &UIManager::uiDuoZiDan)
      .Field("uiHuanWeiZhi", &UIManager::uiHuanWeiZhi)
      .Field("uiJiChe", &UIManager::uiJiChe)
      .Field("uiLianXian", &UIManager::uiLianXian)
      .Field("uiPaiZhao", &UIManager::uiPaiZhao)
      .Field("uiRengFeiBiao", &UIManager::uiRengFeiBiao)
      .Field("uiRengZhiTuan", &UIManager::uiRengZhiTuan)
      .Field("uiYueYu", &UIManager::uiYueYu)
      .Field("uiZaLanQiu", &UIManager::uiZaLanQiu)
      .Field("uiZhaoJingCha", &UIManager::uiZhaoJingCha)
      .Field("uiZhaoYuYou", &UIManager::uiZhaoYuYou)
      .Field("uiDuiHua", &UIManager::uiDuiHua)
      .Field("uiLoading", &UIManager::uiLoading)
      .Field("uiMain", &UIManager::uiMain)
      .Field("uiSettings", &UIManager::uiSettings)
      .Field("uiGame", &UIManager::uiGame)
      .Field("uiFinal", &UIManager::uiFinal)
      .Field("uiProgress", &UIManager::uiProgress)
      .Field("uiReward", &UIManager::uiReward)
      .Field("uiStore", &UIManager::uiStore)
      .Field("uiBestReward", &UIManager::uiBestReward)
      .Field("uiRate", &UIManager::uiRate)
      .Field("uiExit", &UIManager::uiExit)
      .Field("uiPoint", &UIManager::uiPoint)
      .Field("coinAnim", &UIManager::coinAnim)
      .Field("shadowMat", &UIManager::shadowMat)
      .Field("uiCamera", &UIManager::uiCamera)
      .Field("successPS", &UIManager::successPS)
      .Field("topHint", &UIManager::topHint)
      .Field("hintText", &UIManager::hintText);
}

}  // namespace lockup
