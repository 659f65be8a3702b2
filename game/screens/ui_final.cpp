/*
 * Runs the screen that ends a level, from its entry animation to whichever page or level follows.
 * Show resets the state through Init, which already pays a win's coins, then EntryAnimation
 * staggers the widgets in. A button handler takes over from there: a win flies the coins to the
 * counter and goes on to StartNextLevel, a loss goes through RetryBehindDoors. The click handlers
 * return at once while isLocked is set, and hasAddCoin makes a repeated coin flight skip straight
 * to its completion. curCoin keeps the balance the counter last showed, as the start of the
 * count-up.
 */
#include "game/screens/ui_final.h"

#include "engine/content/registry.h"
#include "engine/render/image_effects.h"
#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/flow/global.h"
#include "game/services/prefs_manager.h"
#include "game/base/tween_extension.h"
#include "game/screens/coin_anim.h"
#include "game/screens/ui_common.h"
#include "game/screens/ui_main.h"
#include "game/screens/ui_manager.h"
#include "game/services/audio_manager.h"
#include "game/services/flurry.h"
#include "game/services/platform.h"

namespace lockup {

namespace {
// The payment, the label and the doubling all take the amount from here, so they agree even when
// the config is absent and 50 is used.
int RewardMoney() {
  Global* g = Global::Instance();
  return g && g->rewardConfig ? g->rewardConfig->CompletedRewardMoney : 50;
}

// A null widget is skipped, so the scene may leave any of them out. OutBack overshoots full size
// before settling.
void Pop(engine::SceneObject* o, float duration, float delay) {
  if (!o) return;
  TweenExtension::DOScaleNew(o->transform(), 0, 1, duration).SetEase(engine::Ease::OutBack).SetDelay(delay);
}

}  // namespace

void UIFinal::Show(bool win, bool secondChance) {
  hasAddCoin = false;
  if (onShow) onShow();
  object().SetActive(true);
  Init(win);
  isWin = win;
  PrefsManager* prefs = PrefsManager::Instance();
  if (win) {
    if (prefs && prefs->CurLevel() == 2)
      if (Global* g = Global::Instance()) g->IsShowRate = true;
  } else if (!Global::lockFailed) {
    AudioManager::PlayAudio("failed", 1);
  }
  // isWin and this flag must be set before EntryAnimation, which picks its branch from them.
  isSecondChance = secondChance;
  EntryAnimation();
  InitTipPoint();
}

void UIFinal::Init(bool win) {
  UIBase::Init();
  isLocked = false;
  UpdateKeys();
  UpdateCoin();
  if (completed) completed->SetActive(win);
  if (failed) failed->SetActive(!win);
  if (btnNoThanks) btnNoThanks->SetActive(false);
  if (btnAdDouble) btnAdDouble->SetActive(true);
  PrefsManager* prefs = PrefsManager::Instance();
  // Read before the reward is added, so the counter can run up later: with 200 held and a reward
  // of 50, the store goes to 250 while the label stays at 200 until the coins arrive.
  curCoin = prefs ? prefs->CoinNum() : 0;
  // Paid at once rather than when the animation ends, so the coins do not depend on which button
  // is pressed.
  if (win && prefs) prefs->AddCoinNum(RewardMoney());
  if (rewardMoneyCount) {
    rewardMoneyCount->SetText(std::to_string(RewardMoney()));
    // The burst: the first child of the label's parent with a particle effect, then its first such child.
    if (!coinPs)
      if (engine::Transform* parent = rewardMoneyCount->transform().parent())
        for (engine::Transform* child : parent->children())
          if (auto* ps = child->object().GetComponent<engine::ParticleSystem>()) {
            coinPs = ps;
            for (engine::Transform* inner : child->children())
              if (auto* deeper = inner->object().GetComponent<engine::ParticleSystem>()) {
                coinPs = deeper;
                break;
              }
            break;
          }
  }
  // Stays hidden until OnBtnAdDoubleClick's reward callback plays it.
  if (coinPs) coinPs->object().SetActive(false);
  if (secondChanceSparkle) secondChanceSparkle->Clear();
}

// The blink is stopped before the scale tween and starts again only when that has finished.
// Readiness is sampled once, so the colour and the blink agree even if a video becomes ready
// during the delay.
void UIFinal::PopVideoButton(engine::SceneObject& button, ButtonBlink* blink, float delay) {
  if (blink) blink->StopBlink_Scale();
  bool ready = Platform::IsVideoAdsReady();
  ColourByReadiness(button, ready);
  engine::Ref<ButtonBlink> blinkRef(blink);
  TweenExtension::DOScaleNew(button.transform(), 0, 1, 0.35f)
      .SetEase(engine::Ease::OutBack)
      .SetDelay(delay)
      .OnStart([] { AudioManager::PlayAudio("AD_button", 0.6f); })
      .OnComplete([blinkRef, ready] {
        if (ready && blinkRef) blinkRef->StartBlink();
      });
}

void UIFinal::EntryAnimation() {
  if (btnStore)
    if (auto* rect = btnStore->GetComponent<engine::RectTransform>()) {
      // The current x is the resting place: at x = 40 the button starts from -110 and slides
      // right.
      float x = rect->anchoredPosition.x;
      TweenExtension::DOAnchorPosXNew(*rect, x - 150, x, 0.35f).SetEase(engine::Ease::OutBack).SetDelay(0.85f);
    }
  // Init hid this button; a timer brings it back, which is why the video callbacks cancel pending
  // invokes before hiding it again.
  auto showNoThanks = [this] {
    if (!btnNoThanks) return;
    btnNoThanks->SetActive(true);
    Pop(btnNoThanks.get(), 0.35f, 0);
  };
  if (isWin) {
    Global::LogAppear("Ads_Sold");
    Pop(completeTittle.get(), 0.5f, 0);
    Pop(rewardItem.get(), 0.35f, 0.5f);
    if (btnAdDouble) PopVideoButton(*btnAdDouble, moneyX2ButtonBlink.get(), 0.85f);
    // Two seconds after the video button starts to pop in at 0.85 s; the second-chance branch
    // keeps the same gap with 0.7 and 2.7.
    Invoke(showNoThanks, 2.85f);
    return;
  }
  if (failTittle)
    if (auto* rect = failTittle->GetComponent<engine::RectTransform>()) {
      engine::Vec2 at = rect->anchoredPosition;
      TweenExtension::DOAnchorPosNew(*rect, at + engine::Vec2(0, 500), at, 0.35f).SetEase(engine::Ease::OutBounce);
    }
  Pop(heart.get(), 0.35f, 0.35f);
  if (isSecondChance) {
    Global::LogAppear("Ads_SecondChance");
    // Hidden by scale, not by SetActive, so the Pop of a later plain loss is enough to bring it
    // back.
    if (btnRetry) btnRetry->transform().SetLocalScale(engine::Vec3(0));
    if (btnAdRetry) {
      btnAdRetry->SetActive(true);
      PopVideoButton(*btnAdRetry, secondChanceBlink.get(), 0.7f);
      if (secondChanceSparkle) secondChanceSparkle->PlayIgnoreTime();
    }
    Invoke(showNoThanks, 2.7f);
  } else {
    if (btnAdRetry) btnAdRetry->SetActive(false);
    Pop(btnRetry.get(), 0.35f, 0.7f);
  }
}

void UIFinal::ShowAddCoinAnim(std::function<void()> onComplete) {
  if (hasAddCoin) {
    if (onComplete) onComplete();
    return;
  }
  hasAddCoin = true;
  isLocked = true;
  UIManager* ui = UIManager::Instance();
  // The balance is read on arrival, so a doubled reward is included: from 200, two payments of 50
  // make the counter run from 200 to 300.
  auto arrived = [this, onComplete] {
    Platform::Vibrate(50, 15);
    int total = PrefsManager::Instance() ? PrefsManager::Instance()->CoinNum() : curCoin;
    if (coinNum) TweenExtension::DoNumber(*coinNum, curCoin, total, 0.4f);
    curCoin = total;
    // Leaves the 0.4 s count-up time to finish, plus a short pause.
    Invoke(onComplete, 0.6f);
  };
  // Without the animation or its end points the arrival step runs directly, so the flow still
  // moves on.
  if (ui && ui->coinAnim && startIcon && coinIcon) ui->ShowCoinAnim(startIcon->transform(), coinIcon->transform(), arrived);
  else arrived();
}

// The button stays active at scale 0; the next pop-in scales it up again.
void UIFinal::Shrink(engine::SceneObject* button) {
  if (button) engine::Tweens::Scale(button->transform(), 0, 0.35f).SetEase(engine::Ease::InBack);
}

// The swap is handed to the door transition so that it happens out of sight; without a UICommon it
// is made immediately. In both cases the page is shown before the level is continued or restarted.
void UIFinal::RetryBehindDoors(bool resume) {
  auto between = [this, resume] {
    Close();
    UIManager* ui = UIManager::Instance();
    Global* g = Global::Instance();
    if (resume) {
      if (ui && ui->uiGame) ui->uiGame->Show();
      if (g) g->Continue();
    } else {
      if (ui && ui->uiMain) ui->uiMain->Show();
      if (g) g->StartCurLevel();
    }
  };
  if (UICommon* common = UICommon::Instance()) common->ShowFadeUI(between);
  else between();
}

void UIFinal::OnBtnNoThanksClick() {
  if (isLocked) return;
  if (isWin) {
    ShowAddCoinAnim([this] {
      Close();
      StartNextLevel();
    });
    if (moneyX2ButtonBlink) moneyX2ButtonBlink->StopBlink_Scale();
    Shrink(btnNoThanks.get());
    Shrink(btnAdDouble.get());
    return;
  }
  if (secondChanceBlink) secondChanceBlink->StopBlink_Scale();
  if (secondChanceSparkle) secondChanceSparkle->Clear();
  Shrink(btnNoThanks.get());
  Shrink(btnAdRetry.get());
  RetryBehindDoors(false);
}

void UIFinal::OnBtnAdDoubleClick() {
  if (isLocked) return;
  Global::RequestRewardedVideo("Ads_Sold", [this] {
    // Cleared so that the flight plays for the doubled amount instead of being skipped.
    hasAddCoin = false;
    StopAllInvokes();
    if (btnNoThanks) btnNoThanks->SetActive(false);
    if (btnAdDouble) btnAdDouble->SetActive(false);
    // A second payment on top of the one made in Init, hence the doubled label: 50 + 50 shows 100.
    if (PrefsManager* prefs = PrefsManager::Instance()) prefs->AddCoinNum(RewardMoney());
    if (rewardMoneyCount) rewardMoneyCount->SetText(std::to_string(2 * RewardMoney()));
    if (rewardItem) engine::Tweens::ShakeScale(rewardItem->transform(), 0.3f, 0.5f, 10, 90, true);
    if (coinPs) {
      coinPs->object().SetActive(true);
      coinPs->Play(true);
    }
    ShowAddCoinAnim([this] {
      Close();
      StartNextLevel();
    });
  });
}

void UIFinal::OnBtnAdRetryClick() {
  if (isLocked) return;
  Global::RequestRewardedVideo("Ads_SecondChance", [this] {
    if (PrefsManager* prefs = PrefsManager::Instance()) {
      int n = prefs->CurLevel();
      if (std::string range = Global::LevelRange(n); !range.empty()) Flurry::LogEvent(range, "level_try", n);
    }
    // Locked only once the reward callback runs, so a request that never reaches it leaves the
    // buttons usable.
    isLocked = true;
    StopAllInvokes();
    if (btnNoThanks) btnNoThanks->SetActive(false);
    if (btnAdRetry) btnAdRetry->SetActive(false);
    RetryBehindDoors(true);
  });
}

void UIFinal::OnBtnRetryClick() {
  if (isLocked) return;
  // Locked before the 0.35 s shrink, so a second tap during it cannot start another retry.
  isLocked = true;
  if (btnRetry) {
    engine::Tweens::Scale(btnRetry->transform(), 0, 0.35f).SetEase(engine::Ease::InBack).OnComplete([this] {
      RetryBehindDoors(false);
    });
  } else {
    RetryBehindDoors(false);
  }
}

void UIFinal::OnBtnStoreClick() {
  if (isLocked) return;
  // The sparkle draws over the whole interface: it stops under the store.
  if (secondChanceSparkle) secondChanceSparkle->Clear();
  if (UIManager* ui = UIManager::Instance(); ui && ui->uiStore) ui->uiStore->Show();
}

void UIFinal::UpdateKeys() { ShowKeySlots(keys); }

void UIFinal::UpdateCoin() {
  if (PrefsManager* prefs = PrefsManager::Instance(); prefs && coinNum) coinNum->SetText(std::to_string(prefs->CoinNum()));
}

void UIFinal::InitTipPoint() {
  if (storeTip) storeTip->SetActive(StoreTipDue());
}

// At most one reward page opens per call, and the function then returns without starting the
// level. With progress due and three keys held, only uiProgress opens.
void UIFinal::StartNextLevel() {
  Global* g = Global::Instance();
  PrefsManager* prefs = PrefsManager::Instance();
  UIManager* ui = UIManager::Instance();
  if (g && prefs) {
    prefs->CheckProgress(g->reward_ProgressList);
    // A reward screen the scene does not hold is passed by: the chain goes on to the next one due.
    auto open = [ui](engine::Ref<UIBase> UIManager::*screen) {
      if (!ui || !(ui->*screen)) return false;
      (ui->*screen)->Show();
      return true;
    };
    if (prefs->ChaProgressIndex() >= 0 && open(&UIManager::uiProgress)) return;
    if ((prefs->KeyCount() >= 3 || g->IsAlwaysShowKeyBoxUI) && open(&UIManager::uiBestReward)) return;
    // Asks about the level before the current one: at CurLevel 8 it passes 7.
    if (g->IsShowLuckyBox(prefs->CurLevel() - 1) && open(&UIManager::uiReward)) return;
  }
  // Looks Global up again when it runs, since the doors may delay it well past this call.
  auto next = [] {
    if (Global* global = Global::Instance()) global->StartNextLevel();
  };
  if (UICommon* common = UICommon::Instance()) common->ShowFadeUI(next);
  else next();
}

// coinPs is not registered because Init finds it at run time.
void UIFinal::Register(engine::TypeRegistry& registry) {
  registry.Register<UIFinal>()
      .Inherits<UIBase>(registry)
      .Field("completed", &UIFinal::completed)
      .Field("failed", &UIFinal::failed)
      .Field("completeTittle", &UIFinal::completeTittle)
      .Field("rewardItem", &UIFinal::rewardItem)
      .Field("failTittle", &UIFinal::failTittle)
      .Field("heart", &UIFinal::heart)
      .Field("btnNoThanks", &UIFinal::btnNoThanks)
      .Field("btnAdDouble", &UIFinal::btnAdDouble)
      .Field("btnAdRetry", &UIFinal::btnAdRetry)
      .Field("btnRetry", &UIFinal::btnRetry)
      .Field("btnStore", &UIFinal::btnStore)
      .Field("storeTip", &UIFinal::storeTip)
      .Field("keys", &UIFinal::keys)
      .Field("coinNum", &UIFinal::coinNum)
      .Field("coinIcon", &UIFinal::coinIcon)
      .Field("startIcon", &UIFinal::startIcon)
      .Field("rewardMoneyCount", &UIFinal::rewardMoneyCount)
      .Field("moneyX2ButtonBlink", &UIFinal::moneyX2ButtonBlink)
      .Field("secondChanceBlink", &UIFinal::secondChanceBlink)
      .Field("secondChanceSparkle", &UIFinal::secondChanceSparkle)
      .Method("OnBtnNoThanksClick", &UIFinal::OnBtnNoThanksClick)
      .Method("OnBtnAdDoubleClick", &UIFinal::OnBtnAdDoubleClick)
      .Method("OnBtnAdRetryClick", &UIFinal::OnBtnAdRetryClick)
      .Method("OnBtnRetryClick", &UIFinal::OnBtnRetryClick)
      .Method("OnBtnStoreClick", &UIFinal::OnBtnStoreClick);
}

}  // namespace lockup
