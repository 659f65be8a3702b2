/*
 * Runs two small pop-ups. The settings one copies the stored sound and vibration states into two
 * flags at opening; each tap flips a flag, redraws the switches from it and then hands the new
 * value to the service that keeps it. The rating one leads from a first page to a second and calls
 * the platform's rating only on submit.
 */
#include "game/rewards/ui_settings.h"

#include "engine/content/registry.h"
#include "game/services/prefs_manager.h"
#include "game/base/tween_extension.h"
#include "game/services/audio_manager.h"
#include "game/services/platform.h"

namespace lockup {

namespace {
// With both objects present exactly one is visible afterwards; a null one is skipped, so a layout
// may lack either.
void ShowOne(engine::SceneObject* on, engine::SceneObject* off, bool state) {
  if (on) on->SetActive(state);
  if (off) off->SetActive(!state);
}

void PopIn(engine::SceneObject* page) {
  if (!page) return;
  page->SetActive(true);
  TweenExtension::DOScaleBig(page->transform(), 0.4f);
}
}  // namespace

void UISettings::Init() {
  UIBase::Init();
  if (AudioManager* audio = AudioManager::Instance()) {
    isSoundOn = audio->IsMusicOn();
    if (PrefsManager* prefs = PrefsManager::Instance()) isVibroOn = prefs->IsVibrateOn();
  }
  if (versionText) versionText->SetText(std::string("Lockup ") + LOCKUP_VERSION);
  Refresh();
}

void UISettings::Refresh() {
  ShowOne(btnSoundOn.get(), btnSoundOff.get(), isSoundOn);
  ShowOne(btnVibroOn.get(), btnVibroOff.get(), isVibroOn);
  if (soundIcon) soundIcon->SetSprite(isSoundOn ? "icon_sound_on" : "icon_sound_off");
}

void UISettings::OnBtnSoundClick() {
  // Refresh draws from the flag, so the flip has to come first. If the audio service is absent,
  // the switch still changes on screen but nothing is stored.
  isSoundOn = !isSoundOn;
  Refresh();
  if (AudioManager* audio = AudioManager::Instance()) audio->SetIsMusicOn(isSoundOn);
}

void UISettings::OnBtnVibroClick() {
  isVibroOn = !isVibroOn;
  Refresh();
  if (PrefsManager* prefs = PrefsManager::Instance()) prefs->SetVibrateState(isVibroOn);
}

void UIRate::Init() {
  UIBase::Init();
  // The pop-up may have been closed on its second page, so that page is hidden before the first
  // one pops in.
  if (page2) page2->SetActive(false);
  PopIn(page1.get());
}

void UIRate::OnBtnYesClick() {
  if (page1) page1->SetActive(false);
  PopIn(page2.get());
}

void UIRate::OnBtnSubmitClick() {
  Platform::Rating();
  Close();
}

void UISettings::Register(engine::TypeRegistry& registry) {
  registry.Register<UISettings>()
      .Inherits<UIBase>(registry)
      .Field("btnSoundOn", &UISettings::btnSoundOn)
      .Field("btnSoundOff", &UISettings::btnSoundOff)
      .Field("btnVibroOn", &UISettings::btnVibroOn)
      .Field("btnVibroOff", &UISettings::btnVibroOff)
      .Field("soundIcon", &UISettings::soundIcon)
      .Field("versionText", &UISettings::versionText)
      .Method("OnBtnBackClick", &UISettings::OnBtnBackClick)
      .Method("OnBtnSoundClick", &UISettings::OnBtnSoundClick)
      .Method("OnBtnVibroClick", &UISettings::OnBtnVibroClick);
}

void UIRate::Register(engine::TypeRegistry& registry) {
  registry.Register<UIRate>()
      .Inherits<UIBase>(registry)
      .Field("page1", &UIRate::page1)
      .Field("page2", &UIRate::page2)
      .Method("OnBtnYesClick", &UIRate::OnBtnYesClick)
      .Method("OnBtnNoClick", &UIRate::OnBtnNoClick)
      .Method("OnBtnSubmitClick", &UIRate::OnBtnSubmitClick);
}

}  // namespace lockup
