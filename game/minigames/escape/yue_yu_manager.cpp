/*
 * Runs the round: Prepare places the prisoner, camera and markers, Play starts the guard and the
 * clock, Update checks each frame for a catch or a timeout, and Move turns a tap into a run.
 * hideIndex is the spot the next run goes to, and yuJingIndex must have reached it before that run
 * is allowed. IsGameStart is cleared by the first outcome, so later calls to GameLose or GameWin
 * do nothing.
 */
#include "game/minigames/escape/yue_yu_manager.h"

#include <algorithm>

#include "engine/content/registry.h"
#include "engine/core/engine.h"
#include "game/minigames/escape/ui_yue_yu.h"
#include "game/minigames/escape/yu_jing.h"
#include "game/minigames/escape/yue_yu_cam_ctrl.h"
#include "game/minigames/escape/yue_yu_player.h"
#include "game/screens/ui_main.h"
#include "game/screens/ui_manager.h"
#include "game/services/audio_manager.h"

namespace lockup {

namespace {
constexpr float kMarkerLift = 0.02f;
}

// An index out of range or an empty entry gives the manager's own position, so callers need no
// check.
engine::Vec3 YueYuManager::PointAt(int index) const {
  if (index < 0 || index >= int(hidePoints.size()) || !hidePoints[size_t(index)]) return Trans->position();
  return hidePoints[size_t(index)]->transform().position();
}

void YueYuManager::Prepare() {
  if (yuJing) yuJing->Init();
  if (YueYuPlayer* p = player.get()) {
    p->Init(isLeft);
    p->transform().SetPosition(PointAt(0));
    // Comes after the prisoner is placed, because StartFollow measures the camera's offset from
    // where he stands at the call.
    if (cam) cam->StartFollow(p->object());
  }
  NextLightArea();
  if (key && Global::Instance()) {
    isShowKey = Global::Instance()->IsShowKey();
    key->SetActive(isShowKey);
  } else if (key) {
    key->SetActive(false);
  }
}

void YueYuManager::Play() {
  uiYueYu = ScreenAs<UIYueYu>();
  if (yuJing) yuJing->StartMove();
  IsGameStart = true;
  startTime = engine().clock().time();
}

void YueYuManager::Update() {
  YueYuPlayer* p = player.get();
  YuJing* guard = yuJing.get();
  if (!p || !guard) return;
  const engine::Vec3 prisoner = p->transform().position();
  const engine::Vec3 toPrisoner = prisoner - guard->transform().position();
  dst = glm::length(toPrisoner);
  // Volume falls in a straight line with distance: 1 - 6 / 24 = 0.75 at 6 units, silent from 24
  // on.
  if (AudioManager* audio = AudioManager::Instance())
    audio->SetSoundVolume("14_JiaoBu04", std::clamp(1 - dst / kFootstepRange, 0.0f, 1.0f));

  // Rises by one per frame while the guard is more than 6 units away (36 squared) and stops at the
  // number of points. Move compares it with hideIndex.
  if (yuJingIndex < int(hidePoints.size()) && glm::dot(toPrisoner, toPrisoner) > kFarSqr) ++yuJingIndex;

  engine::Transform* model = guard->entityTrans();
  // A positive dot product puts the prisoner in the half-space ahead of the model, at whatever
  // distance.
  const bool inFront = model && glm::dot(model->forward(), prisoner - model->position()) > 0;
  // This can hold for many frames; GameLose ignores the repeats once IsGameStart is cleared.
  if (!guard->IsEnd() && !guard->isMoveEnd && inFront) {
    guard->FindPlayer(true);
    GameLose(false);
  } else if (p->IsMoving && guard->IsTurnBack) {
    guard->FindPlayer(false);
    GameLose(false);
  }

  if (IsGameStart) {
    const double elapsed = engine().clock().time() - startTime;
    // The bar shows the share of time left, 0.75 after 15 of 60 seconds; the lower bound avoids
    // dividing by zero.
    if (uiYueYu) uiYueYu->SetFillProgress(1 - float(elapsed / std::max(gameTime, 0.001f)));
    if (elapsed > gameTime) GameLose(true);
  }
}

// A tap during a run is ignored. Otherwise it starts the next run, or a losing step if the guard
// is looking back.
void YueYuManager::Move() {
  YueYuPlayer* p = player.get();
  YuJing* guard = yuJing.get();
  if (!p || !guard || p->IsMoving) return;
  if (!guard->IsTurnBack) {
    if (yuJingIndex < hideIndex || hideIndex > LastIndex()) return;
    // The key is collected on the first run, the one to point 1.
    p->MoveToNext(PointAt(hideIndex), hideIndex == LastIndex(), hideIndex == 1 && isShowKey);
    // Raised as the run starts, so by arrival NextLightArea already marks the spot after it. After
    // the last run it is one past LastIndex, hence the min below.
    ++hideIndex;
  } else if (IsGameStart) {
    // Cleared before the losing step so that Update cannot end the round as well; the loss arrives
    // through GameOver when the step completes.
    IsGameStart = false;
    guard->GameEnd();
    p->MoveToLose(PointAt(std::min(hideIndex, LastIndex())));
  }
}

// force marks a timeout, which shows its own message and picks another losing animation.
void YueYuManager::GameLose(bool force) {
  if (!IsGameStart) return;
  if (force && uiYueYu) uiYueYu->ShowTimeout();
  IsGameStart = false;
  if (yuJing) yuJing->GameEnd();
  if (player) player->Lose(force);
  IsGameOver = true;
}

// Does not check IsGameStart, since Move has already cleared it on the way here.
void YueYuManager::GameOver() {
  if (player) player->Lose(false);
  IsGameOver = true;
}

void YueYuManager::GameWin() {
  if (!IsGameStart) return;
  IsGameStart = false;
  if (lightArea) lightArea->SetActive(false);
  if (endArea) endArea->SetActive(false);
}

void YueYuManager::NextLightArea() {
  engine::SceneObject* marker = lightArea.get();
  // When the next target is the last point, the end marker takes over from the light.
  if (hideIndex == LastIndex()) {
    if (lightArea) lightArea->SetActive(false);
    if (endArea) endArea->SetActive(true);
    marker = endArea.get();
  }
  if (marker) marker->transform().SetPosition(PointAt(hideIndex) + engine::Vec3(0, kMarkerLift, 0));
}

void YueYuManager::Getkey() {
  if (!key) return;
  key->SetActive(false);
  isShowKey = false;
  UIManager* ui = UIManager::Instance();
  auto* game = ui ? dynamic_cast<UIGame*>(ui->uiGame.get()) : nullptr;
  if (game && cam) game->GetKey(cam->GetScreenPos(key->transform().position()));
}

void YueYuManager::ShowHint() {
  if (yuJing) yuJing->ShowHint();
}

void YueYuManager::Finish(bool won) {
  if (won)
    Win();
  else
    Lose();
}

void YueYuManager::Register(engine::TypeRegistry& registry) {
  registry.Register<YueYuManager>()
      .Field("player", &YueYuManager::player)
      .Field("yuJing", &YueYuManager::yuJing)
      .Field("cam", &YueYuManager::cam)
      .Field("lightArea", &YueYuManager::lightArea)
      .Field("endArea", &YueYuManager::endArea)
      .Field("hidePoints", &YueYuManager::hidePoints)
      .Field("gameTime", &YueYuManager::gameTime)
      .Positive()
      .Field("isLeft", &YueYuManager::isLeft)
      .Field("key", &YueYuManager::key)
      .Field("hideIndex", &YueYuManager::hideIndex)
      .Field("yuJingIndex", &YueYuManager::yuJingIndex)
      .Field("IsGameStart", &YueYuManager::IsGameStart)
      .Field("IsGameOver", &YueYuManager::IsGameOver)
      .Field("isShowKey", &YueYuManager::isShowKey)
      .Field("dst", &YueYuManager::dst)
      .Method("Move", &YueYuManager::Move)
      .Method("ShowHint", &YueYuManager::ShowHint);
}

}  // namespace lockup
