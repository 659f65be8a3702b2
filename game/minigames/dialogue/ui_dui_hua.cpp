/*
 * Shows one step of the interrogation at a time and hands the player's choice back to
 * DuiHuaManager. InitQA types a line and grows the two answer buttons; a click shakes the button
 * and only then calls Answer1 or Answer2; InitQ shows a closing line without buttons. isPlayTween
 * is the lock shared by these steps: it is set while buttons grow or shake, and clicks are dropped
 * until it clears.
 */
#include "game/minigames/dialogue/ui_dui_hua.h"

#include <cmath>

#include "engine/content/registry.h"
#include "engine/content/resources.h"
#include "engine/core/engine.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_fields.h"
#include "game/base/tween_extension.h"
#include "game/flow/global.h"
#include "game/minigames/dialogue/dui_hua.h"
#include "game/minigames/dialogue/dui_hua_manager.h"
#include "game/minigames/mini_game.h"
#include "game/screens/ui_manager.h"
#include "game/services/audio_manager.h"
#include "game/services/flurry.h"
#include "game/services/platform.h"

namespace lockup {

// Rounds to the nearest count, so 10 characters at 0.25 give 3. The clamp keeps the result between
// 0 and length, even if an ease overshoots.
int UIDuiHua::TypedCount(int length, float f) { return int(std::lround(std::clamp(f, 0.0f, 1.0f) * float(length))); }

void UIDuiHua::Init() {
  UIBase::Init();
  if (question) question->color = kWhite;
  for (engine::Image* b : {btn_a1.get(), btn_a2.get()})
    if (b) b->object().SetActive(true);
  ShowHint();
}

// The previous typing is killed first, or two tweens would write to the same label. The callback
// holds its own copy of the line, since it runs long after this call returns. A line of 20
// characters takes 0.6 seconds.
void UIDuiHua::TypeLine(const std::string& line) {
  typing_.Kill();
  if (!question) return;
  question->SetText("");
  engine::Ref<engine::Text> label = question;
  typing_ = engine::Tweens::Value<float>(0, 1, kSecondsPerCharacter * float(line.size()), [label, line](float f) {
              if (label) label->SetText(line.substr(0, size_t(TypedCount(int(line.size()), f))));
            })
                .SetEase(engine::Ease::Linear)
                .Bind(object());
}

void UIDuiHua::InitQA(DuiHua* q, DuiHua* a1, DuiHua* a2) {
  huiDa1 = a1;
  huiDa2 = a2;
  if (q) TypeLine(q->content);
  if (answer1) answer1->SetText(a1 ? a1->content : "");
  if (answer2) answer2->SetText(a2 ? a2->content : "");
  ChangeBg(btn_a1.get(), a1);
  ChangeBg(btn_a2.get(), a2);
  isPlayTween = true;
  bool first = true;
  for (engine::Image* b : {btn_a1.get(), btn_a2.get()}) {
    if (!b) continue;
    b->object().SetActive(true);
    engine::Tweens::Kill(&b->transform());
    engine::Tween grow = TweenExtension::DOScaleNew(b->transform(), 0, 1, 0.35f).SetEase(engine::Ease::OutBack);
    // Both buttons grow for the same time, so the first one present releases the lock for both.
    if (first) grow.OnComplete([this] { isPlayTween = false; });
    first = false;
  }
  // With no button there is no tween to clear the lock.
  if (!btn_a1 && !btn_a2) isPlayTween = false;
}

void UIDuiHua::InitQ(DuiHua* q) {
  if (!q) return;
  TypeLine(q->content);
  if (question) question->color = q->isWin ? kGreen : kRed;
  for (engine::Image* b : {btn_a1.get(), btn_a2.get()})
    if (b) b->object().SetActive(false);
}

// A line flagged as both lie and truth gets the lie background.
void UIDuiHua::ChangeBg(engine::Image* bg, DuiHua* d) {
  if (!bg || !d) return;
  const char* name = d->isLie ? kLieBg : d->isTruth ? kTruthBg : kOtherBg;
  UIManager* ui = UIManager::Instance();
  bg->sprite = ui ? ui->GetAtlasSprite(name) : engine::Sprite::Find(engine().Get<engine::Resources>(), name);
}

void UIDuiHua::OnAnswer1Click() { OnAnswerClick(btn_a1.get(), true); }
void UIDuiHua::OnAnswer2Click() { OnAnswerClick(btn_a2.get(), false); }

void UIDuiHua::OnAnswerClick(engine::Image* button, bool first) {
  if (isPlayTween) return;
  HideHint();
  isPlayTween = true;
  // The lock is released before the manager is called: if the answer leads straight to InitQA, the
  // lock set there must stay in place.
  auto answered = [this, first] {
    isPlayTween = false;
    if (DuiHuaManager* m = DuiHuaManager::Instance()) first ? m->Answer1() : m->Answer2();
  };
  if (button)
    engine::Tweens::ShakeScale(button->transform(), 0.5f, 0.3f, 10, 90, true).OnComplete(answered);
  else
    Invoke(answered, 0.5f);
  AudioManager::PlayAudio("20_DuiHuaButton");
  Platform::Vibrate(30, 10);
  // Read the choice before both references are cleared below. The delayed callback does not need
  // them, as it carries only which button was pressed.
  DuiHua* chosen = first ? huiDa1.get() : huiDa2.get();
  if (chosen)
    if (Global* g = Global::Instance()) Flurry::LogEvent("DuiHua", g->CurLevelName, chosen->object().name());
  huiDa1 = nullptr;
  huiDa2 = nullptr;
}

void UIDuiHua::ShowHint() {
  hasHide = false;
  if (hint) minigame::PulseHint(*hint, hintPulse_);
}

// hasHide lets only the first click schedule this; the delay equals the length of the button's
// shake.
void UIDuiHua::HideHint() {
  if (hasHide || !hint || !hint->activeSelf()) return;
  hasHide = true;
  Invoke([this] { minigame::PutAwayHint(hint.get(), hintPulse_); }, 0.5f);
}

void UIDuiHua::Register(engine::TypeRegistry& registry) {
  registry.Register<UIDuiHua>()
      .Inherits<UIBase>(registry)
      .Field("question", &UIDuiHua::question)
      .Field("answer1", &UIDuiHua::answer1)
      .Field("answer2", &UIDuiHua::answer2)
      .Field("btn_a1", &UIDuiHua::btn_a1)
      .Field("btn_a2", &UIDuiHua::btn_a2)
      .Field("hint", &UIDuiHua::hint)
      .Field("isPlayTween", &UIDuiHua::isPlayTween)
      .Field("huiDa1", &UIDuiHua::huiDa1)
      .Field("huiDa2", &UIDuiHua::huiDa2)
      .Field("hasHide", &UIDuiHua::hasHide)
      .Method("OnAnswer1Click", &UIDuiHua::OnAnswer1Click)
      .Method("OnAnswer2Click", &UIDuiHua::OnAnswer2Click);
}

}  // namespace lockup
