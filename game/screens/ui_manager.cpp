/*
 * Builds the mini-game screens from their templates when the component awakes, then switches
 * between pages as the level flow asks. OnAwake registers the object with LevelScreens and fills
 * gameScreens_, so GameScreen finds nothing before it has run. Start completes the camera set-up
 * and hides the success effect. The mini-game page now open is kept in curGamePage, which
 * ShowMainPage and ShowResult close before they show their own page. Delayed work goes through
 * Invoke, and hideInvoke lets a new hint cancel a hide that is still pending. Update polls the
 * back key and hands it to OnBackKey.
 */
#include "game/screens/ui_manager.h"

#include "engine/content/registry.h"
#include "engine/core/input.h"
#include "engine/render/camera.h"
#include "engine/render/particle_system.h"
#include "engine/ui/canvas.h"
#include "engine/ui/sprite.h"
#include "engine/render/material.h"
#include "engine/ui/text.h"
#include "engine/content/resources.h"
#include "engine/content/template.h"
#include "engine/core/log.h"
#include "game/flow/global.h"
#include "game/flow/mini_game_kind.h"
#include "game/screens/coin_anim.h"
#include "game/screens/ui_final.h"
#include "game/screens/ui_loading.h"
#include "game/services/audio_manager.h"

namespace lockup {

std::string UIManager::HintFor(int type) {
  const MiniGameKind* kind = MiniGameKinds::Find(type);
  return kind ? kind->hint : "";
}

// Searches the list filled by PlaceGameScreens. The result is null for a kind whose screen was not
// placed, so callers must test it, and they do not own the pointer.
UIBase* UIManager::GameScreen(int type) const {
  for (const auto& [t, screen] : gameScreens_)
    if (t == type) return screen.get();
  return nullptr;
}

// Every placed screen goes into gameScreens_, while a named field is filled only when the kind's
// prefix has a row in this table. A new kind without a row is still reachable through GameScreen.
void UIManager::PlaceGameScreens() {
  // The screen fields, one per kind, by the kind's prefix.
  const std::pair<const char*, engine::Ref<UIBase> UIManager::*> fields[] = {
      {"DaErGuang", &UIManager::uiDaErGuang},     {"DuoZiDan", &UIManager::uiDuoZiDan},
      {"HuanWeiZhi", &UIManager::uiHuanWeiZhi},   {"JiChe", &UIManager::uiJiChe},
      {"LianXian", &UIManager::uiLianXian},       {"PaiZhao", &UIManager::uiPaiZhao},
      {"RengFeiBiao", &UIManager::uiRengFeiBiao}, {"RengZhiTuan", &UIManager::uiRengZhiTuan},
      {"YueYu", &UIManager::uiYueYu},             {"ZaLanQiu", &UIManager::uiZaLanQiu},
      {"ZhaoJingCha", &UIManager::uiZhaoJingCha}, {"ZhaoYuYou", &UIManager::uiZhaoYuYou},
      {"DuiHua", &UIManager::uiDuiHua}};
  engine::Resources& resources = engine().Get<engine::Resources>();
  int index = 0;
  for (const MiniGameKind& kind : MiniGameKinds::All()) {
    if (kind.screen.empty()) continue;
    std::shared_ptr<engine::Template> tpl = resources.Load<engine::Template>(kind.screen);
    if (!tpl) {
      engine::log::Error("UIManager: no screen template ", kind.screen, " for the ", kind.name, " kind");
      continue;
    }
    engine::SceneObject* obj = engine::Instantiate(scene(), *tpl, &GO->transform());
    if (!obj) continue;
    obj->SetName(kind.prefix);
    // The index grows only for objects really created, so the screens take places 0, 1, 2 without
    // gaps: if the second kind has no template, the third one gets place 1.
    obj->transform().SetSiblingIndex(index++);
    UIBase* screen = obj->GetComponent<UIBase>();
    if (!screen) {
      engine::log::Error("UIManager: the screen template ", kind.screen, " has no screen component");
      continue;
    }
    gameScreens_.emplace_back(kind.type, screen);
    for (const auto& [prefix, field] : fields)
      if (kind.prefix == prefix) this->*field = screen;
  }
}

void UIManager::OnAwake() {
  LevelScreens::Set(this);
  PlaceGameScreens();
}

void UIManager::ShowLoading() {
  if (uiLoading) uiLoading->Show();
}

// The callback is stored before the progress starts, so it is already in place however soon the
// screen closes. It replaces the one from an earlier call.
void UIManager::StartLoadingProgress(std::function<void()> onClosed) {
  if (!uiLoading) return;
  uiLoading->onClose = std::move(onClosed);
  uiLoading->StartProgress();
}

void UIManager::ShowMainPage() {
  CloseCurGamePage();
  if (uiMain) uiMain->Show();
}

// The mini-game page and the game screen are closed first, so neither stays open with the result.
void UIManager::ShowResult(bool win, bool secondChance) {
  CloseCurGamePage();
  if (uiGame) uiGame->Close();
  if (uiFinal) uiFinal->Show(win, secondChance);
}

// A camera or canvas link that is already set is kept. The camera is looked up first because the
// canvas may need it in the next step.
void UIManager::Start() {
  if (!uiCamera)
    if (engine::SceneObject* cam = scene().Find("UICamera")) uiCamera = cam->GetComponent<engine::Camera>();
  if (auto* canvas = GO->GetComponent<engine::Canvas>(); canvas && !canvas->worldCamera && uiCamera)
    canvas->worldCamera = uiCamera.get();
  if (successPS) successPS->object().SetActive(false);
}

// Cancels a hide still waiting from HideTopHint. Without that, a hint shown 1 s after HideTopHint
// would vanish 1 s later, when the old 2 s timer ran out.
void UIManager::ShowTopHint() {
  Global* g = Global::Instance();
  if (!g) return;
  if (hintText) hintText->SetText(HintFor(g->CurLevel.type));
  if (topHint) topHint->SetActive(true);
  StopInvoke(hideInvoke);
  hideInvoke = TimerHandle();
}

// The hint stays for 2 more seconds. The timer is kept in hideInvoke so that ShowTopHint can stop
// it, and topHint is tested again when it fires because the object may be gone by then.
void UIManager::HideTopHint() {
  hideInvoke = Invoke(
      [this] {
        if (topHint) topHint->SetActive(false);
      },
      2);
}

// The sound plays even when the scene has no effect object. The object must be made active before
// Play, since Start and the 5 s timer leave it inactive.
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

// Only the two positions are handed to the animation, not the widgets themselves. The sound has
// its own timer and does not depend on coinAnim being set.
void UIManager::ShowCoinAnim(engine::Transform& start, engine::Transform& end, std::function<void()> onComplete) {
  Invoke([] { AudioManager::PlayAudio("UI_cash"); }, 0.1f);
  if (coinAnim) coinAnim->Play(start.position(), end.position(), std::move(onComplete));
}

engine::Sprite UIManager::GetAtlasSprite(const std::string& resName) const {
  return engine::Sprite::Find(engine().Get<engine::Resources>(), resName);
}

// Clearing the reference makes a second call harmless, so page switches can call this without
// knowing whether a mini-game is open.
void UIManager::CloseCurGamePage() {
  if (UIBase* page = curGamePage.get()) page->Close();
  curGamePage.reset();
}

void UIManager::Update() {
  if (engine().Get<engine::Input>().keyDown(engine::Key::Back)) OnBackKey();
}

// The first open screen in the order exit, rate, settings, store takes the key. With none of them
// open, the exit screen appears only if the main page is open and no loading, result, reward,
// progress or game screen is. For example, settings over the main page gets Back, while an open
// game screen makes the key do nothing.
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

// Binds the fields to the names the registry knows them by, so a name here must change together
// with whatever refers to it. curGamePage, hideInvoke and gameScreens_ are left out because they
// are filled while running.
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
