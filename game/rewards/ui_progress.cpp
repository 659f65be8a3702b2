/*
 * Plays one visit to the skin progress bar, from the entry animation to the hand-over to the next
 * screen. Init fixes the row in currIndex and starts the animation, which ends in
 * InitProgressItem; that adds the gain and, once the bar has stopped, offers a video, a Continue
 * button or, on a full bar, the skin through OnFull. The video rewards come back through
 * FinishAdAddProgress and FinishAdGet. The leaving buttons go through Leave, which closes the
 * screen before StartNextLevel picks what follows. Init must run before the rest, since it sets
 * currIndex and clears isLock and isUnlockSkin.
 */
#include "game/rewards/ui_progress.h"

#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/base/data_extension.h"
#include "game/flow/global.h"
#include "game/services/prefs_manager.h"
#include "game/base/tween_extension.h"
#include "game/screens/coin_anim.h"
#include "game/rewards/ui3d.h"
#include "game/screens/ui_common.h"
#include "game/screens/ui_main.h"
#include "game/screens/ui_manager.h"
#include "game/services/audio_manager.h"
#include "game/services/flurry.h"
#include "game/services/platform.h"

namespace lockup {

namespace {

// A whole percentage, 15 when there is no config. The same number is printed on the button as
// "+15%" and divided by 100 for the gain, so label and gain agree.
int AdShare() {
  Global* g = Global::Instance();
  return g && g->rewardConfig ? g->rewardConfig->AddProgress_AD : 15;
}

const BetterList<Reward_Progress>* Rows() {
  Global* g = Global::Instance();
  return g ? &g->reward_ProgressList : nullptr;
}

void SetActive(const engine::Ref<engine::SceneObject>& o, bool on) {
  if (o) o->SetActive(on);
}

void SetScale(engine::SceneObject* o, float s) {
  if (o) o->transform().SetLocalScale(engine::Vec3(s));
}

// Pops in from nothing: scale 0 at once, then 1 with OutBack.
engine::Tween Pop(engine::SceneObject* o, float delay = 0) {
  if (!o) return {};
  return TweenExtension::DOScaleNew(o->transform(), 0, 1, 0.35f).SetEase(engine::Ease::OutBack).SetDelay(delay);
}

void SetAlpha(engine::Graphic* g, float a) {
  if (g) g->color.a = a;
}

template <typename T>
T* At(const std::vector<engine::Ref<T>>& list, int i) {
  // An index of -1 or one past the end gives null, and so does an empty entry, so callers have a
  // single null check to make.
  return i >= 0 && size_t(i) < list.size() ? list[size_t(i)].get() : nullptr;
}

}  // namespace

engine::SceneObject* UIProgress::Item() const { return At(progressItemArr, currIndex); }
engine::Image* UIProgress::Fill() const { return At(progressImageArr, currIndex); }
engine::Image* UIProgress::FillBg() const { return At(progressImageBgArr, currIndex); }

int UIProgress::RewardSkin() const {
  const BetterList<Reward_Progress>* rows = Rows();
  if (!rows || currIndex < 0 || currIndex >= rows->size) return 0;
  return (*rows)[currIndex].reward;
}

void UIProgress::ShowPercent(float fraction) {
  if (curProgress) curProgress->SetText(DataExtension::ToPercent(fraction));
}

void UIProgress::Init() {
  UIBase::Init();
  UpdateKeys();
  UpdateCoin();
  SetActive(addProgress, true);
  SetActive(unlock, false);
  SetActive(get, false);
  SetActive(btnAddProgress, false);
  SetActive(btnNoThanks, false);
  SetActive(btnContinue, false);
  SetActive(btnGet, false);
  // Without a PrefsManager the progress is 0 and currIndex below becomes -1, which takes the early
  // exit.
  PrefsManager* prefs = PrefsManager::Instance();
  const float progress = prefs ? prefs->ChaProgress() : 0;
  if (curProgress) {
    curProgress->object().SetActive(true);
    ShowPercent(progress);
  }
  UI3d* preview = UI3d::Instance();
  if (unlockCha) {
    unlockCha->object().SetActive(false);
    // The texture is set only if the preview has one; OnFull later looks at mainTexture to decide
    // whether the image may appear.
    if (preview && preview->GetRenderTexture()) unlockCha->SetTexture(preview->GetRenderTexture());
  }
  if (adAddProgress) adAddProgress->SetText("+" + std::to_string(AdShare()) + "%");

  currIndex = prefs ? prefs->ChaProgressIndex() : -1;
  const BetterList<Reward_Progress>* rows = Rows();
  if (!rows || currIndex < 0 || currIndex >= rows->size) {
    // Opened with no skin left to earn: nothing to fill, so the chain goes on.
    engine::log::Error("UIProgress: no progress row ", currIndex, " in a table of ", rows ? rows->size : 0,
                       " rows; going on");
    // Close comes first here as it does in Leave, so this screen is down before another one is
    // shown.
    Close();
    StartNextLevel();
    return;
  }
  // A missing bar is logged but does not stop the visit: InitProgressItem then waits on a timer
  // instead of a fill tween.
  if (!Item() || !Fill())
    engine::log::Error("UIProgress: the screen has no bar item for progress row ", currIndex,
                       " (progressItemArr ", progressItemArr.size(), ", progressImageArr ", progressImageArr.size(), ")");
  for (size_t i = 0; i < progressItemArr.size(); ++i)
    if (progressItemArr[i]) progressItemArr[i]->SetActive(int(i) == currIndex);
  // The bar starts at the progress held before this visit; the gain is added later, in
  // InitProgressItem.
  if (engine::Image* fill = Fill()) fill->fillAmount = progress;
  if (preview) preview->ChangeSkin(RewardSkin(), true);

  // The entry animation; the fill starts once the percentage has popped in.
  SetScale(btnGetIt.get(), 1);
  // OnFull fades the fill and its background to alpha 0 and scales the title to 0, so a later
  // visit has to restore them.
  SetAlpha(Fill(), 1);
  SetAlpha(FillBg(), 1);
  if (addProgressTittle) {
    SetScale(addProgressTittle.get(), 1);
    if (auto* rect = addProgressTittle->GetComponent<engine::RectTransform>()) {
      engine::Vec2 at = rect->anchoredPosition;
      TweenExtension::DOAnchorPosNew(*rect, at + engine::Vec2(0, 500), at, 0.5f).SetEase(engine::Ease::OutBounce);
    }
  }
  AudioManager::PlayAudio("reward", 1);
  Pop(Item(), 0.5f);
  if (curProgress) {
    Pop(&curProgress->object(), 0.5f).OnComplete([this] { InitProgressItem(false); });
  } else {
    // 0.85 s is the pop's delay of 0.5 plus its 0.35 duration, so the fill begins at the same
    // moment with or without the percentage text.
    Invoke([this] { InitProgressItem(false); }, 0.85f);
  }
  isLock = false;
  isUnlockSkin = false;
}

// The timers and the fill tween hold callbacks that use this screen, so they are stopped along
// with it.
void UIProgress::Close() {
  UIBase::Close();
  StopAllInvokes();
  fillTween_.Kill();
  pulseTween_.Kill();
}

void UIProgress::InitProgressItem(bool isAfterAD) {
  AudioManager::PlayAudio("progress", 1);
  Platform::VibrateWave(0);
  if (Global* g = Global::Instance()) g->StopVibrate(0.8f);

  PrefsManager* prefs = PrefsManager::Instance();
  const BetterList<Reward_Progress>* rows = Rows();
  if (!prefs || !rows) return;
  // Both sources are whole percents: an ad share of 15 becomes 0.15 in the next line. A row
  // outside the table gains 0.
  const int gain = isAfterAD ? AdShare() : (currIndex >= 0 && currIndex < rows->size ? (*rows)[currIndex].addProgress : 0);
  // The gain is booked before the bar moves, so the animation only displays a result that already
  // stands.
  const bool full = prefs->AddProgress(float(gain) / 100.0f, *rows);
  // A full bar aims at 1 instead of reading the progress back, because the stored index and
  // progress may by then belong to the next row.
  const float target = full ? 1.0f : prefs->ChaProgress();

  if (engine::SceneObject* item = Item()) {
    pulseTween_.Kill();
    // Ten yoyo loops of 0.1 s last 1 s, as long as the fill, and the even count brings the item
    // back to the scale it started from.
    pulseTween_ = engine::Tweens::Scale(item->transform(), 1.05f, 0.1f)
                      .SetEase(engine::Ease::InOutSine)
                      .SetLoops(10, engine::LoopType::Yoyo);
  }
  // Runs when the bar has stopped, with its values copied because this call has long returned. A
  // full bar goes to OnFull whichever gain filled it. Otherwise the first fill offers the video,
  // with the refusal popping in 2 s later, while the fill after a video shows just Continue and
  // does not offer the extra share again.
  auto done = [this, full, isAfterAD, target] {
    // Sets the exact final figure; on the timer path below nothing else updates the text.
    ShowPercent(target);
    if (full) return OnFull();
    if (isAfterAD) {
      if (btnContinue) {
        btnContinue->SetActive(true);
        Pop(btnContinue.get());
      }
      return;
    }
    Global::LogAppear("Ads_Progress");
    if (btnAddProgress) {
      btnAddProgress->SetActive(true);
      RevealVideoButton(*btnAddProgress, addProgressAdButtonBlink.get(), 0);
      AudioManager::PlayAudio("AD_button", 0.6f);
    }
    if (btnNoThanks) {
      btnNoThanks->SetActive(true);
      Pop(btnNoThanks.get(), 2);
    }
  };
  fillTween_.Kill();
  if (engine::Image* fill = Fill()) {
    // Starting from the current fillAmount lets the video's fill carry on from where the first one
    // ended.
    fillTween_ = TweenExtension::DOFill(*fill, fill->fillAmount, target, 1)
                     .OnUpdate([this, fill = engine::Ref<engine::Image>(fill)] {
                       // The image is held by Ref and tested on each update, as it may be gone
                       // before the tween is.
                       if (fill) ShowPercent(fill->fillAmount);
                     })
                     .OnComplete(done);
  } else {
    Invoke(done, 1);
  }
}

void UIProgress::OnFull() {
  Global::LogAppear("Ads_Character");
  // From here on OnBtnNoThanksClick shrinks the skin offer's button and stops its blink instead of
  // those of the extra share.
  isUnlockSkin = true;
  SetActive(unlock, true);
  // Without the character preview the raw image would be a blank square: it stays hidden.
  if (unlockCha && unlockCha->mainTexture()) {
    unlockCha->object().SetActive(true);
    Pop(&unlockCha->object());
  }
  if (engine::SceneObject* item = Item()) {
    // The pulse drives the same scale as the growth to 3 started next, so it has to end first.
    pulseTween_.Kill();
    engine::Tweens::Scale(item->transform(), 3, 0.5f).SetEase(engine::Ease::InSine);
  }
  if (engine::Image* fill = Fill()) TweenExtension::DoAlpha(*fill, 1, 0, 0.5f);
  if (engine::Image* bg = FillBg()) TweenExtension::DoAlpha(*bg, 1, 0, 0.5f);
  // The title is hidden by scale and stays active; Init sets the scale back to 1.
  SetScale(addProgressTittle.get(), 0);
  Pop(unlockTittle.get());
  AudioManager::PlayAudio("reward", 1);
  AudioManager::PlayAudio("17_JueSeJieSuo", 1);
  if (btnGetIt) RevealVideoButton(*btnGetIt, unlockAdButtonBlink.get(), 0.5f);
  if (btnNoThanks) {
    // After a quick tap on the extra-share video, the first fill's delayed pop of this button may
    // still be waiting. It is cleared so that the new 2.5 s delay counts.
    engine::Tweens::Kill(&btnNoThanks->transform());
    engine::Tweens::Kill(btnNoThanks.get());
    btnNoThanks->SetActive(true);
    Pop(btnNoThanks.get(), 2.5f);
  }
  if (curProgress) SetScale(&curProgress->object(), 0);
}

// Readiness is read once, so the colour and the decision to blink agree even if a video finishes
// loading during the pop. Blinking starts after the pop has ended and is skipped when no video is
// ready.
void UIProgress::RevealVideoButton(engine::SceneObject& button, ButtonBlink* blink, float delay) {
  if (blink) blink->StopBlink_Scale();
  const bool ready = Platform::IsVideoAdsReady();
  ColourByReadiness(button, ready);
  // The callback keeps a Ref in place of the raw pointer, since the blink component may be
  // destroyed during the delay.
  engine::Ref<ButtonBlink> blinkRef(blink);
  engine::Tween pop = Pop(&button, delay).OnComplete([blinkRef, ready] {
    if (ready && blinkRef) blinkRef->StartBlink();
  });
  // With a delay the sound waits for the button; without, the caller plays it at once.
  if (delay > 0) pop.OnStart([] { AudioManager::PlayAudio("AD_button", 0.6f); });
}

// The reward is a member function of this class, run on this screen from the request's callback.
// The tags are the ones logged when the offers appeared, so offer and request share a name.
void UIProgress::RequestVideo(const std::string& tag, void (UIProgress::*reward)()) {
  Global::RequestRewardedVideo(tag, [this, reward] { (this->*reward)(); });
}

void UIProgress::OnBtnAdAddProgressClick() {
  if (isLock) return;
  RequestVideo("Ads_Progress", &UIProgress::FinishAdAddProgress);
}

void UIProgress::OnBtnAdGetClick() {
  if (isLock) return;
  RequestVideo("Ads_Character", &UIProgress::FinishAdGet);
}

// Clears both choices first, because the fill that follows ends in Continue or in the skin offer,
// and OnFull brings the refusal back itself.
void UIProgress::FinishAdAddProgress() {
  StopAllInvokes();
  SetActive(btnAddProgress, false);
  SetActive(btnNoThanks, false);
  InitProgressItem(true);
}

void UIProgress::FinishAdGet() {
  Platform::Vibrate(60, 15);
  StopAllInvokes();
  SetActive(unlock, false);
  SetActive(btnNoThanks, false);
  SetActive(get, true);
  // Taken from currIndex, not from the stored index, which may already point to the next skin.
  const int id = RewardSkin();
  Flurry::LogEvent("Character", "Progress", id);
  if (PrefsManager* prefs = PrefsManager::Instance()) {
    prefs->UnlockCha(id);
    // PlayerID is read after UnlockCha, so Global is given the value as it stands once the skin is
    // unlocked.
    if (Global* g = Global::Instance()) g->OnChangePlayerSkin(prefs->PlayerID());
  }
  for (engine::SceneObject* o : {unlockChaEffectBg.get(), unlockCha ? &unlockCha->object() : nullptr}) {
    if (!o) continue;
    // These two pop back to the scale they had, which need not be 1, so the plain Pop would not
    // do.
    engine::Vec3 had = o->transform().localScale();
    TweenExtension::DOScaleNew(o->transform(), engine::Vec3(0), had, 0.35f).SetEase(engine::Ease::OutBack);
  }
  if (btnGet) {
    btnGet->SetActive(true);
    Pop(btnGet.get());
  }
}

// Sets isLock for the 0.35 s of the shrink, so further taps are ignored. Null buttons are skipped,
// and just the first real one carries the completion callback; with a callback on both, the chain
// would advance twice.
void UIProgress::Leave(std::vector<engine::SceneObject*> buttons) {
  isLock = true;
  bool first = true;
  for (engine::SceneObject* b : buttons) {
    if (!b) continue;
    engine::Tween shrink = engine::Tweens::Scale(b->transform(), 0, 0.35f).SetEase(engine::Ease::InBack);
    if (first) shrink.OnComplete([this] {
      Close();
      StartNextLevel();
    });
    first = false;
  }
  if (first) {  // no button to shrink
    Close();
    StartNextLevel();
  }
}

void UIProgress::OnBtnNoThanksClick() {
  if (isLock) return;
  ButtonBlink* blink = isUnlockSkin ? unlockAdButtonBlink.get() : addProgressAdButtonBlink.get();
  if (blink) blink->StopBlink_Scale();
  Leave({btnNoThanks.get(), isUnlockSkin ? btnGetIt.get() : btnAddProgress.get()});
}

void UIProgress::OnBtnContinueClick() {
  if (isLock) return;
  Leave({btnContinue.get()});
}

void UIProgress::OnBtnGetClick() {
  if (isLock) return;
  Leave({btnGet.get()});
}

void UIProgress::UpdateKeys() { ShowKeySlots(keys); }

void UIProgress::UpdateCoin() {
  if (PrefsManager* prefs = PrefsManager::Instance(); prefs && coinNum) coinNum->SetText(std::to_string(prefs->CoinNum()));
}

// Picks one successor: the key chest from three keys on or when the config flag forces it, else
// the lucky chest if the level before the current one calls for it, else the next level. When the
// key chest is due but absent, the lucky chest is not tried and the next level follows.
void UIProgress::StartNextLevel() {
  Global* g = Global::Instance();
  PrefsManager* prefs = PrefsManager::Instance();
  UIManager* ui = UIManager::Instance();
  if (g && prefs && ui) {
    // A chest screen that is not in the scene is passed by: the chain goes straight on.
    if (prefs->KeyCount() > 2 || g->IsAlwaysShowKeyBoxUI) {
      if (ui->uiBestReward) return ui->uiBestReward->Show();
    } else if (g->IsShowLuckyBox(prefs->CurLevel() - 1)) {
      if (ui->uiReward) return ui->uiReward->Show();
    }
  }
  auto next = [] {
    // Global is looked up again here because this may run later, behind the closing doors.
    if (Global* global = Global::Instance()) global->StartNextLevel();
  };
  if (UICommon* common = UICommon::Instance()) common->ShowFadeUI(next);
  else next();
}

// Binds the widget fields and the five button handlers by name, so renaming a string breaks
// whatever refers to it. currIndex, isLock and isUnlockSkin are left out because Init sets them at
// each opening.
void UIProgress::Register(engine::TypeRegistry& registry) {
  registry.Register<UIProgress>()
      .Inherits<UIBase>(registry)
      .Field("addProgress", &UIProgress::addProgress)
      .Field("unlock", &UIProgress::unlock)
      .Field("get", &UIProgress::get)
      .Field("btnAddProgress", &UIProgress::btnAddProgress)
      .Field("btnNoThanks", &UIProgress::btnNoThanks)
      .Field("btnContinue", &UIProgress::btnContinue)
      .Field("btnGet", &UIProgress::btnGet)
      .Field("keys", &UIProgress::keys)
      .Field("coinNum", &UIProgress::coinNum)
      .Field("curProgress", &UIProgress::curProgress)
      .Field("adAddProgress", &UIProgress::adAddProgress)
      .Field("unlockCha", &UIProgress::unlockCha)
      .Field("progressItemArr", &UIProgress::progressItemArr)
      .Field("progressImageArr", &UIProgress::progressImageArr)
      .Field("progressImageBgArr", &UIProgress::progressImageBgArr)
      .Field("unlockChaEffectBg", &UIProgress::unlockChaEffectBg)
      .Field("addProgressTittle", &UIProgress::addProgressTittle)
      .Field("unlockTittle", &UIProgress::unlockTittle)
      .Field("addProgressAdButtonBlink", &UIProgress::addProgressAdButtonBlink)
      .Field("unlockAdButtonBlink", &UIProgress::unlockAdButtonBlink)
      .Field("btnGetIt", &UIProgress::btnGetIt)
      .Method("OnBtnAdAddProgressClick", &UIProgress::OnBtnAdAddProgressClick)
      .Method("OnBtnAdGetClick", &UIProgress::OnBtnAdGetClick)
      .Method("OnBtnNoThanksClick", &UIProgress::OnBtnNoThanksClick)
      .Method("OnBtnContinueClick", &UIProgress::OnBtnContinueClick)
      .Method("OnBtnGetClick", &UIProgress::OnBtnGetClick);
}

}  // namespace lockup
