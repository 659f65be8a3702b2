/*
 * Runs the interrogation as a small state machine over the DuiHua tree: `curQuestion` is the line
 * being said, `curAnswer1` and `curAnswer2` the answers on offer. Prepare sets them from
 * `startQuestion` and Play shows them; each choice then goes through Answer, which moves to the
 * reply and either offers its answers or ends in Won or Lost. Those two set `isEnd` and queue the
 * ending scene, the poses and the result as delayed calls.
 */
#include "game/minigames/dialogue/dui_hua_manager.h"

#include "engine/content/registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/tween/tween.h"
#include "game/minigames/dialogue/dui_hua.h"
#include "game/minigames/dialogue/dui_hua_cha.h"
#include "game/minigames/dialogue/shen_xun_guan.h"
#include "game/minigames/dialogue/ui_dui_hua.h"
#include "game/screens/ui_manager.h"
#include "game/services/audio_manager.h"

namespace lockup {

namespace {

// The first two successors of a line: its answers.
std::pair<DuiHua*, DuiHua*> AnswersOf(DuiHua* line) {
  // A missing line or a short list gives null answers, which Answer ignores.
  std::vector<DuiHua*> next = line ? line->GetNext() : std::vector<DuiHua*>{};
  return {next.size() > 0 ? next[0] : nullptr, next.size() > 1 ? next[1] : nullptr};
}

}  // namespace

UIDuiHua* DuiHuaManager::Page() const { return ScreenAs<UIDuiHua>(); }

void DuiHuaManager::Prepare() {
  if (shenXunGuan) shenXunGuan->Init();
  curQuestion = startQuestion;
  auto [a1, a2] = AnswersOf(curQuestion.get());
  curAnswer1 = a1;
  curAnswer2 = a2;
}

void DuiHuaManager::Play() {
  if (UIDuiHua* page = Page()) page->InitQA(curQuestion.get(), curAnswer1.get(), curAnswer2.get());
  if (shenXunGuan) shenXunGuan->Look();
}

void DuiHuaManager::Answer1() { Answer(curAnswer1.get()); }
void DuiHuaManager::Answer2() { Answer(curAnswer2.get()); }

void DuiHuaManager::Answer(DuiHua* answer) {
  // After the ending is decided, a further choice must not move the dialogue or queue a second
  // result.
  if (isEnd || !answer) return;
  std::vector<DuiHua*> next = answer->GetNext();
  if (next.empty()) return;  // the content check refuses such a tree
  curQuestion = next[0];
  DuiHua* reply = curQuestion.get();
  // The flags count only on a node without children; elsewhere the dialogue goes on. A node with
  // both flags is lost, as this test comes first.
  if (reply->isLose && !reply->HasNext()) return Lost();
  if (reply->isWin && !reply->HasNext()) return Won();
  if (shenXunGuan) shenXunGuan->Look();
  auto [a1, a2] = AnswersOf(reply);
  curAnswer1 = a1;
  curAnswer2 = a2;
  if (UIDuiHua* page = Page()) page->InitQA(reply, a1, a2);
}

void DuiHuaManager::Won() {
  if (shenXunGuan) shenXunGuan->Win();
  if (UIDuiHua* page = Page()) page->InitQ(curQuestion.get());
  isEnd = true;
  if (UIManager* ui = UIManager::Instance()) ui->ShowSuccessPS();
  // Counted from the winning choice, the scene starts at 1.5 s, the poses at 1.5 + 0.9 = 2.4 s,
  // just before the camera arrives at 2.5 s, and the result comes at 4.5 s.
  Invoke(
      [this] {
        EndingScene();
        Invoke(
            [this] {
              if (player) player->Win();
              if (shenXunGuan) shenXunGuan->EndLook();
            },
            kWinPose);
      },
      kWinScene);
  // Queued here and not inside the scene, so its delay runs from the choice and is not added to
  // `kWinScene`.
  Invoke([this] { Win(); }, kWinResult);
}

void DuiHuaManager::Lost() {
  // The losing timeline from the choice: slam at 0.25 s, scene at 1 s, failure sound at 1.5 s,
  // poses at 1.9 s, result at 3.5 s.
  Invoke([] { AudioManager::PlayAudio("3_PaiZhuoZi"); }, kLoseSlam);
  if (shenXunGuan) shenXunGuan->Lose();
  if (UIDuiHua* page = Page()) page->InitQ(curQuestion.get());
  isEnd = true;
  Invoke(
      [this] {
        EndingScene();
        Invoke(
            [] {
              Global::lockFailed = true;
              AudioManager::PlayAudio("failed");
            },
            kLoseFailed);
        Invoke(
            [this] {
              if (player) player->Lose();
              if (shenXunGuan) shenXunGuan->EndLook();
            },
            kLosePose);
      },
      kLoseScene);
  Invoke([this] { Lose(); }, kLoseResult);
}

void DuiHuaManager::EndingScene() {
  if (UIManager* ui = UIManager::Instance()) ui->CloseCurGamePage();
  // The prisoner is made here, ahead of the pose that follows in the same scene, because his Win
  // and Lose need the animator that Init finds.
  if (player) player->Init();
  if (!cam || !camPos) return;
  engine::Transform& from = cam->transform();
  const engine::Transform& to = camPos->transform();
  // Both tweens share duration and easing, so the camera turns in step with its move.
  engine::Tweens::Move(from, to.position(), kCameraMove).SetEase(engine::Ease::InOutSine);
  engine::Tweens::Rotate(from, to.eulerAngles(), kCameraMove).SetEase(engine::Ease::InOutSine);
}

// Adds a message for each part that is missing instead of stopping at the first; a model template
// is looked at only when its character is set.
void DuiHuaManager::CheckLevel(std::vector<std::string>& problems) const {
  const std::string at = transform().Path() + ": DuiHuaManager: ";
  if (!shenXunGuan) problems.push_back(at + "shenXunGuan: not set (the interrogator)");
  else if (!shenXunGuan->modelTemplate) problems.push_back(shenXunGuan->transform().Path() + ": ShenXunGuan: modelTemplate: not set");
  if (!player) problems.push_back(at + "player: not set (the player's prisoner of the ending scene)");
  else if (!player->modelTemplate) problems.push_back(player->transform().Path() + ": DuiHuaCha: modelTemplate: not set");
  if (!cam) problems.push_back(at + "cam: not set");
  if (!camPos) problems.push_back(at + "camPos: not set (where the camera goes for the ending)");
  // Without a first line there is no tree to walk, so the check ends here.
  if (!startQuestion) return problems.push_back(at + "startQuestion: not set (the first line)");
  for (std::string& p : DialogueTreeProblems(startQuestion.get())) problems.push_back(std::move(p));
}

void DuiHuaManager::Register(engine::TypeRegistry& registry) {
  registry.Register<DuiHuaManager>()
      .Field("shenXunGuan", &DuiHuaManager::shenXunGuan)
      .Field("startQuestion", &DuiHuaManager::startQuestion)
      .Field("player", &DuiHuaManager::player)
      .Field("cam", &DuiHuaManager::cam)
      .Field("camPos", &DuiHuaManager::camPos)
      .Field("curQuestion", &DuiHuaManager::curQuestion)
      .Field("curAnswer1", &DuiHuaManager::curAnswer1)
      .Field("curAnswer2", &DuiHuaManager::curAnswer2)
      .Field("isEnd", &DuiHuaManager::isEnd)
      .Method("Answer1", &DuiHuaManager::Answer1)
      .Method("Answer2", &DuiHuaManager::Answer2);
}

}  // namespace lockup
