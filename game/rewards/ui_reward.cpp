/*
 * Runs a visit to the lucky chest and supplies the stage and widget helpers that chest screens
 * share. Init builds the filmed chest on the first visit or wakes it on later ones, then
 * StartTween brings in the offer. A granted video leads to OpenBox, which draws and pays the prize
 * at once and then plays the show that ends with the Continue button. Refusing and continuing both
 * set isLock, shrink the buttons and go through LeaveBehindDoors to the next level. Close hides
 * the stage objects and keeps them for reuse.
 */
#include "game/rewards/ui_reward.h"

#include "engine/content/registry.h"
#include "engine/core/layers.h"
#include "engine/core/random.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/flow/global.h"
#include "game/services/prefs_manager.h"
#include "game/base/res_center.h"
#include "game/base/tween_extension.h"
#include "game/rewards/big_chest.h"
#include "game/screens/coin_anim.h"
#include "game/screens/ui_common.h"
#include "game/screens/ui_manager.h"
#include "game/services/audio_manager.h"
#include "game/services/platform.h"

namespace lockup {

namespace chest_ui {

// The object is active from the start but stays at scale 0 until the delay is over. A null object
// gives an empty tween.
engine::Tween Pop(engine::SceneObject* o, float duration, float delay) {
  if (!o) return {};
  o->SetActive(true);
  return TweenExtension::DOScaleNew(o->transform(), 0, 1, duration).SetEase(engine::Ease::OutBack).SetDelay(delay);
}

// A null object gives an empty tween on which no completion can be relied, so callers that
// continue from OnComplete test the button themselves.
engine::Tween Shrink(engine::SceneObject* o) {
  if (!o) return {};
  return engine::Tweens::Scale(o->transform(), 0, 0.35f).SetEase(engine::Ease::InBack).Bind(*o);
}

void SetShown(engine::SceneObject* o, bool on) {
  if (o) o->SetActive(on);
}

// Without a coin animation or one of the two ends, landed runs immediately, so the steps that wait
// for the coins still happen.
void CoinFlight(engine::SceneObject* from, engine::SceneObject* to, std::function<void()> landed) {
  UIManager* ui = UIManager::Instance();
  if (ui && ui->coinAnim && from && to) return ui->ShowCoinAnim(from->transform(), to->transform(), std::move(landed));
  if (landed) landed();
}

void BehindDoors(std::function<void()> between) {
  if (UICommon* common = UICommon::Instance()) return common->ShowFadeUI(std::move(between));
  if (between) between();
}

}  // namespace chest_ui

using namespace chest_ui;

ChestStage ChestStage::Make(engine::Scene& scene, const std::string& camName, const std::string& lightName,
                            const engine::Vec3& position, bool orthographic, float orthographicSize) {
  ChestStage stage;
  // Camera and light share this mask, so the camera films just the stage layer and the light
  // leaves other layers alone.
  const int mask = scene.engine().Get<engine::LayerNames>().Mask(kLayer);
  stage.texture = std::make_shared<engine::RenderTexture>(kTextureSize, kTextureSize, 16);
  stage.texture->filter = engine::FilterMode::Bilinear;
  stage.texture->mipmaps = false;

  stage.cam = &scene.CreateObject(camName);
  stage.cam->transform().SetPosition(position);
  auto* cam = stage.cam->AddComponent<engine::Camera>();
  cam->clearFlags = engine::CameraClearFlags::SolidColor;
  // Clearing to alpha 0 leaves the texture transparent around the chest, so the screen's own
  // background shows through.
  cam->backgroundColor = engine::Color(0, 0, 0, 0);
  cam->cullingMask = mask;
  cam->orthographic = orthographic;
  cam->orthographicSize = orthographicSize;
  // The clip planes are set for an orthographic stage; a perspective camera keeps the component's
  // defaults.
  if (orthographic) {
    cam->nearClipPlane = 0.3f;
    cam->farClipPlane = 128;
  }
  cam->depth = -2;
  cam->SetTargetTexture(stage.texture);

  // Light from the upper left, in front of the chests.
  stage.light = &scene.CreateObject(lightName);
  stage.light->transform().SetPosition(position);
  stage.light->transform().SetEulerAngles({42, 28, 0});
  auto* light = stage.light->AddComponent<engine::Light>();
  light->cullingMask = mask;
  light->intensity = 1.05f;
  light->color = engine::Color(1, 0.97f, 0.9f, 1);
  return stage;
}

// Negative weights count as 0, exactly as in RowAt, so the sum matches the span the rows cover.
// Adding in 64 bits and capping at INT32_MAX keeps large weights from overflowing the int.
int UIReward::WeightSum(const BetterList<Reward_LuckyBox>& rows) {
  long long sum = 0;
  for (const Reward_LuckyBox& row : rows) sum += std::max(0, row.weight);
  return int(std::min<long long>(sum, INT32_MAX));
}

int UIReward::RowAt(const BetterList<Reward_LuckyBox>& rows, int r) {
  long long total = 0;
  for (int i = 0; i < rows.size; ++i) {
    const int weight = std::max(0, rows[i].weight);
    // Each row owns the half-open span from total to total + weight. With weights 10, 0 and 30, r
    // = 9 hits row 0, r = 10 hits row 2 because row 1's span is empty, and r = 40 gives -1.
    if (r < total + weight && r >= total) return i;
    total += weight;
  }
  return -1;
}

int UIReward::DrawReward(const BetterList<Reward_LuckyBox>& rows, engine::Random& random) {
  const int sum = WeightSum(rows);
  // An empty table or one without positive weights pays 0 and never asks for a number from an
  // empty range.
  if (sum <= 0) return 0;
  const int row = RowAt(rows, random.Range(0, sum));
  return row < 0 ? 0 : rows[row].reward;
}

void UIReward::Init() {
  UIBase::Init();
  UpdateKeys();
  if (PrefsManager* prefs = PrefsManager::Instance(); prefs && coinNum) coinNum->SetText(std::to_string(prefs->CoinNum()));
  SetShown(btnAdGet.get(), true);
  SetShown(btnNoThanks.get(), false);
  // Must come before StartTween, which animates the glow instance created here.
  InitBaoXiang();
  SetShown(reward.get(), false);
  SetShown(btnContinue.get(), false);
  StartTween();
  isLock = false;
  // These two effects belong to the opening and may still be active from an earlier visit; OpenBox
  // switches them on again.
  if (openEffect) openEffect->object().SetActive(false);
  if (xingEffect) xingEffect->object().SetActive(false);
  if (luodiEffect) {
    luodiEffect->object().SetActive(true);
    luodiEffect->Play(true);
  }
}

void UIReward::StartTween() {
  Global::LogAppear(kPlacement);
  AudioManager::PlayAudio("chest_appear", 1);
  if (tittle)
    if (auto* rect = tittle->GetComponent<engine::RectTransform>()) {
      // The title's resting place is read once, before the first tween moves it. Later visits
      // reuse it, so an interrupted drop cannot shift it: a home at y = 300 gives a start at 800
      // each time.
      if (!titleHomeKnown_) titleHome_ = rect->anchoredPosition, titleHomeKnown_ = true;
      TweenExtension::DOAnchorPosNew(*rect, titleHome_ + engine::Vec2(0, 500), titleHome_, 0.5f)
          .SetEase(engine::Ease::OutBounce);
    }
  AudioManager::PlayAudio("reward");
  if (btnAdGet) {
    btnAdGet->transform().SetLocalScale(engine::Vec3(0));
    if (adGetButtonBlink) adGetButtonBlink->StopBlink_Scale();
    const bool ready = Platform::IsVideoAdsReady();
    ColourByReadiness(*btnAdGet, ready);
    engine::Ref<ButtonBlink> blink = adGetButtonBlink;
    // Blinking waits for the pop to end, 1.35 s after the start, and for a video that was ready
    // when the button was coloured. The refusal follows later, after 3 s.
    Pop(btnAdGet.get(), 0.35f, 1).OnComplete([blink, ready] {
      if (ready && blink) blink->StartBlink();
    });
  }
  Pop(btnNoThanks.get(), 0.35f, 3);
  if (boxEffectBgTemplate && hasGlowInstance_)
    TweenExtension::DOScaleNew(boxEffectBgTemplate->transform(), 0, glowScale_, 0.35f)
        .SetEase(engine::Ease::OutSine)
        .SetDelay(0.5f);
}

void UIReward::InitBaoXiang() {
  // An existing camera marks the stage as built, so later visits show the same objects and reset
  // the chest through its Init.
  if (chestCam) {
    SetShown(chestCam.get(), true);
    SetShown(dLight.get(), true);
    if (chest) {
      chest->object().SetActive(true);
      chest->Init();
    }
    if (hasGlowInstance_) SetShown(boxEffectBgTemplate.get(), true);
    return;
  }
  // The stage stands 2048 units up, with a perspective camera. The chest is placed 0.2 below that
  // camera and 2 units along z.
  ChestStage stage = ChestStage::Make(scene(), "BigChestCam", "BigChestLight", {0, 2048, 0}, false);
  chestCam = stage.cam;
  dLight = stage.light;
  if (engine::SceneObject* model = ResCenter::InstantiateRes(kChestPath)) {
    chest = model->GetComponent<BigChest>();
    // A model without the component, or no model at all, is logged and the visit goes on; later
    // uses of chest check for null.
    if (!chest) engine::log::Error("UIReward: ", kChestPath, " has no BigChest");
    model->transform().SetPosition({0, 2047.8f, 2});
    model->transform().SetEulerAngles({0, 90, -20});
    if (chest) chest->Init();
  } else {
    engine::log::Error("UIReward: no chest model ", kChestPath);
  }
  if (chestImage) chestImage->SetTexture(stage.texture);
  if (boxEffectBgTemplate) {
    if (engine::SceneObject* glow = engine::Instantiate(scene(), *boxEffectBgTemplate)) {
      glow->SetActive(true);
      engine::Vec3 at = chest ? chest->transform().position() : engine::Vec3(0, 2047.8f, 2);
      // 0.6 further along z than the chest puts the glow behind it as the camera sees it.
      glow->transform().SetPosition(at + engine::Vec3(0, 0, 0.6f));
      glow->transform().SetLocalScale(engine::Vec3(glowScale_));
      // From now on the field refers to the live copy. hasGlowInstance_ tells the two meanings
      // apart, so the template itself is not shown, hidden or scaled by the other methods.
      boxEffectBgTemplate = glow;
      hasGlowInstance_ = true;
    }
  }
}

// The stage is switched off, not destroyed, which is what lets InitBaoXiang take its short path
// next time.
void UIReward::Close() {
  UIBase::Close();
  SetShown(chestCam.get(), false);
  if (chest) chest->object().SetActive(false);
  SetShown(dLight.get(), false);
  if (hasGlowInstance_) SetShown(boxEffectBgTemplate.get(), false);
}

void UIReward::UpdateKeys() {
  const int held = PrefsManager::Instance() ? PrefsManager::Instance()->KeyCount() : 0;
  UIManager* ui = UIManager::Instance();
  for (size_t i = 0; i < keys.size(); ++i) {
    if (!keys[i]) continue;
    // With 2 keys held and three icons, icons 0 and 1 get common_key and icon 2 gets common_key0.
    const char* name = int(i) < held ? "common_key" : "common_key0";
    if (ui) keys[i]->sprite = ui->GetAtlasSprite(name);
    else keys[i]->SetSprite(name);
  }
}

void UIReward::OnBtnAdGetClick() {
  if (isLock) return;
  // The video can outlast this screen, so the callback holds a Ref and does nothing if the screen
  // is gone.
  engine::Ref<UIReward> self(this);
  Global::RequestRewardedVideo(kPlacement, [self] {
    if (self) self->OpenBox();
  });
}

void UIReward::OpenBox() {
  if (hasGlowInstance_) SetShown(boxEffectBgTemplate.get(), false);
  // Has to precede the Invoke calls below, which it would otherwise cancel.
  StopAllInvokes();
  if (adGetButtonBlink) adGetButtonBlink->StopBlink_Scale();
  SetShown(btnNoThanks.get(), false);
  SetShown(btnAdGet.get(), false);
  Invoke([] {
    AudioManager::PlayAudio("chest_open");
    Platform::Vibrate(60, 15);
  }, 0.5f);
  if (chest) chest->Open();

  Global* g = Global::Instance();
  prize = g ? DrawReward(g->reward_LuckyBoxList, engine().random()) : 0;
  if (rewardNumText) rewardNumText->SetText(std::to_string(prize));
  // The coins are credited before the animation, so the payment does not depend on the show
  // reaching its end. The counter on screen keeps the old figure until the coins land.
  if (PrefsManager* prefs = PrefsManager::Instance()) prefs->AddCoinNum(prize);

  if (reward) {
    reward->SetActive(true);
    reward->transform().SetLocalScale(engine::Vec3(0));
  }
  // The 1 s wait equals the delay of the reward's pop, so the particles burst as the amount
  // appears.
  Invoke([this] {
    for (engine::ParticleSystem* ps : {openEffect.get(), xingEffect.get()})
      if (ps) {
        ps->object().SetActive(true);
        ps->Play(true);
      }
  }, 1);
  // Counts up from the balance without the prize: with 500 coins after a prize of 50, the text
  // runs from 450 to 500. Continue pops in here, once the coins have landed.
  auto landed = [this] {
    if (PrefsManager* prefs = PrefsManager::Instance(); prefs && coinNum)
      TweenExtension::DoNumber(*coinNum, prefs->CoinNum() - prize, prefs->CoinNum(), 0.4f);
    Pop(btnContinue.get(), 0.35f, 0);
  };
  if (!reward) return landed();
  // The reward is fully shown after 1.6 s, 1 of delay and 0.6 of growth, and then the coins take
  // off.
  TweenExtension::DOScaleNew(reward->transform(), 0, 1, 0.6f)
      .SetEase(engine::Ease::OutBack, 4)
      .SetDelay(1)
      .OnComplete([this, landed] { CoinFlight(rewardCoin.get(), coinImage.get(), landed); });
}

// The screen closes while the doors hide it. The next level starts even if the screen has been
// destroyed by then, because that step does not depend on self.
void UIReward::LeaveBehindDoors() {
  engine::Ref<UIReward> self(this);
  BehindDoors([self] {
    if (self) self->Close();
    if (Global* g = Global::Instance()) g->StartNextLevel();
  });
}

void UIReward::OnBtnNoThanksClick() {
  if (isLock) return;
  isLock = true;
  if (adGetButtonBlink) adGetButtonBlink->StopBlink_Scale();
  Shrink(btnAdGet.get());
  engine::Tween t = Shrink(btnNoThanks.get());
  // With no button there is no shrink to wait for, so the way out is taken directly; otherwise the
  // locked screen would stay open.
  if (!btnNoThanks) return LeaveBehindDoors();
  t.OnComplete([this] { LeaveBehindDoors(); });
}

void UIReward::OnBtnContinueClick() {
  if (isLock) return;
  isLock = true;
  engine::Tween t = Shrink(btnContinue.get());
  if (!btnContinue) return LeaveBehindDoors();
  t.OnComplete([this] { LeaveBehindDoors(); });
}

// Besides the button handlers, Show and OpenBox can be reached by name. State made at run time,
// such as chest, chestCam, prize and isLock, is not registered.
void UIReward::Register(engine::TypeRegistry& registry) {
  registry.Register<UIReward>()
      .Inherits<UIBase>(registry)
      .Method("Show", &UIReward::Show)
      .Field("reward", &UIReward::reward)
      .Field("btnAdGet", &UIReward::btnAdGet)
      .Field("btnNoThanks", &UIReward::btnNoThanks)
      .Field("btnContinue", &UIReward::btnContinue)
      .Field("keys", &UIReward::keys)
      .Field("coinNum", &UIReward::coinNum)
      .Field("chestImage", &UIReward::chestImage)
      .Field("rewardNumText", &UIReward::rewardNumText)
      .Field("rewardCoin", &UIReward::rewardCoin)
      .Field("coinImage", &UIReward::coinImage)
      .Field("boxEffectBgTemplate", &UIReward::boxEffectBgTemplate)
      .Field("tittle", &UIReward::tittle)
      .Field("adGetButtonBlink", &UIReward::adGetButtonBlink)
      .Field("openEffect", &UIReward::openEffect)
      .Field("xingEffect", &UIReward::xingEffect)
      .Field("luodiEffect", &UIReward::luodiEffect)
      .Method("OnBtnAdGetClick", &UIReward::OnBtnAdGetClick)
      .Method("OnBtnNoThanksClick", &UIReward::OnBtnNoThanksClick)
      .Method("OnBtnContinueClick", &UIReward::OnBtnContinueClick)
      .Method("OpenBox", &UIReward::OpenBox);
}

}  // namespace lockup
