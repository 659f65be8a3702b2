/*
 * Creates audio sources on its own object and finds them again by sound name. Single voices live
 * in mSounds and overlapping ones in mMultiSounds, and the two maps are independent, so one name
 * may have voices in both. Start preloads the known names, and the play methods create a voice for
 * other names on first use. The static PlayAudio and PlayMultiAudio forward to the instance and do
 * nothing without one. Both play paths check mIsSoundOn first, so a request made while sound is
 * off creates no voice.
 */
#include "game/services/audio_manager.h"

#include "engine/audio/audio.h"
#include "engine/content/registry.h"
#include "engine/prefs/prefs.h"
#include "game/base/res_center.h"
#include "game/services/phone.h"

namespace lockup {

const std::vector<std::string>& AudioManager::PreloadedNames() {
  static const std::vector<std::string> names{
      "8_BaoZha", "7_BeiZiKo", "6_BeiZiZhuan", "button", "chest_appear", "chest_open", "12_FeiBiaoJiZhong",
      "11_FeiBiaoTouChu", "getKey", "16_GuanChaOK", "headShot", "5_JiZhong", "17_JueSeJieSuo", "10_KuaiMen",
      "9_LaBa", "15_LanQiuPengZhuang", "3_PaiZhuoZi", "progress", "random", "1_ShanErGuang", "4_TouZhiWuQi",
      "truck", "UI_cash", "2_XuanYun", "13_ZhiTuan", "AD_button", "complete", "failed", "reward", "UI_success",
      "18_SaChe", "19_TouZhiWuQi02", "20_DuiHuaButton", "closedoor", "14_JiaoBu04", "throw", "jiao-01", "BGM loop"};
  return names;
}

// A missing setting reads as 1, so sound is on until the player turns it off.
void AudioManager::OnAwake() {
  bool on = engine().Get<engine::Prefs>().GetInt("Music", 1) == 1;
  mIsMusicOn = mIsSoundOn = on;
}

// The device must be measured before the last step, because Phone::Level holds its default tier
// until Init has run. On the two upper tiers a multi-voice sound may then use 3 voices; on the
// others MAX_SOUND keeps its value.
void AudioManager::Start() {
  Phone::Init();
  for (const std::string& name : PreloadedNames()) {
    if (name == "5_JiZhong") mMultiSounds[name].emplace_back(CreateVoice(name, true));
    else mSounds[name] = CreateVoice(name, false);
  }
  if (Phone::Level == PhoneLevel::Mid || Phone::Level == PhoneLevel::Good) MAX_SOUND = 3;
}

// The flag picks the loader: multi-voice sounds load through ResCenter, single ones bypass the
// cache. playOnAwake is turned off so that a preloaded voice stays quiet until asked for.
engine::AudioSource* AudioManager::CreateVoice(const std::string& sName, bool cached) {
  auto* voice = GO->AddComponent<engine::AudioSource>();
  voice->playOnAwake = false;
  std::string path = "Audio/" + sName;
  // A name without a clip gives a silent voice.
  auto clip = cached ? ResCenter::LoadRes<engine::AudioClip>(path)
                     : engine().Get<engine::Resources>().LoadUncached<engine::AudioClip>(path);
  voice->SetClip(std::move(clip), path);
  return voice;
}

void AudioManager::Apply(engine::AudioSource& voice, float volume, float time, bool loop) {
  voice.loop = loop;
  voice.volume = volume;
  voice.SetTime(time);
}

void AudioManager::PlayAudio(const std::string& sName, float volume, float time, bool loop) {
  if (AudioManager* m = Instance()) m->PlaySound(sName, volume, time, loop);
}

void AudioManager::PlayMultiAudio(const std::string& sName, float volume, float time, bool loop) {
  if (AudioManager* m = Instance()) m->PlayMultiSound(sName, volume, time, loop);
}

// A voice that is missing or whose reference has gone empty is created again and stored. Stop
// before Play makes a repeated request restart the sound.
void AudioManager::PlaySound(const std::string& sName, float volume, float time, bool loop) {
  if (!mIsSoundOn) return;
  engine::AudioSource* voice = SingleVoice(sName);
  if (!voice) {
    voice = CreateVoice(sName, false);
    mSounds[sName] = voice;
  }
  voice->Stop();
  voice->Play();
  Apply(*voice, volume, time, loop);
}

// Prefers an existing voice that is idle or more than 0.5 s into its clip, and adds a new one only
// if there is none. With MAX_SOUND at 3, three requests within 0.5 s start three voices; a fourth
// at 0.4 s is dropped, but at 0.6 s it restarts the first.
void AudioManager::PlayMultiSound(const std::string& sName, float volume, float time, bool loop) {
  if (!mIsSoundOn) return;
  auto start = [&](engine::AudioSource& v) {
    v.Stop();
    v.Play();
    Apply(v, volume, time, loop);
  };
  auto& voices = mMultiSounds[sName];
  // Empty references go first, as the loop below uses each voice without a test and the size is
  // compared with the limit.
  std::erase_if(voices, [](auto& r) { return !r; });
  if (voices.empty()) {
    voices.emplace_back(CreateVoice(sName, true));
    start(*voices.back());
    return;
  }
  for (auto& r : voices)
    if (!r->isPlaying() || r->time() > 0.5f) return start(*r);
  if (int(voices.size()) < MAX_SOUND) {
    voices.emplace_back(CreateVoice(sName, true));
    start(*voices.back());
  }
  // Otherwise every voice is busy and the list is full: the request is dropped.
}

// Reaches the single voice only; overlapping voices of the same name play on.
void AudioManager::StopSound(const std::string& sName) {
  if (engine::AudioSource* v = SingleVoice(sName)) v->Stop();
}

void AudioManager::SetSoundVolume(const std::string& sName, float volume) {
  if (engine::AudioSource* v = SingleVoice(sName)) v->volume = volume;
}

void AudioManager::StopAllSounds() {
  for (auto& [name, v] : mSounds)
    if (v) v->Stop();
  for (auto& [name, list] : mMultiSounds)
    for (auto& v : list)
      if (v) v->Stop();
}

// Both flags always change together and are stored as one value, which OnAwake reads at the next
// start.
void AudioManager::SetIsMusicOn(bool on) {
  mIsMusicOn = mIsSoundOn = on;
  engine().Get<engine::Prefs>().SetInt("Music", on ? 1 : 0);
}

engine::AudioSource* AudioManager::SingleVoice(const std::string& sName) const {
  auto it = mSounds.find(sName);
  return it == mSounds.end() ? nullptr : it->second.get();
}

std::vector<engine::AudioSource*> AudioManager::MultiVoices(const std::string& sName) const {
  std::vector<engine::AudioSource*> out;
  if (auto it = mMultiSounds.find(sName); it != mMultiSounds.end())
    for (auto& r : it->second)
      if (r) out.push_back(r.get());
  return out;
}

void AudioManager::Register(engine::TypeRegistry& registry) { registry.Register<AudioManager>().Field("MAX_SOUND", &AudioManager::MAX_SOUND); }

}  // namespace lockup
