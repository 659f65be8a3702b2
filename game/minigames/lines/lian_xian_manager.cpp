/*
 * Turns a press, drag and release on the whiteboard into lines that pair left pictures with right
 * ones. CheckStart picks the picture under the finger and stores it in startIndex and isLeft, Move
 * adds points while startIndex is not negative, and CheckEnd either records the pair or wipes the
 * line, setting startIndex back to -1 both ways. lineIndex is at once the count of finished pairs
 * and the slot in line being drawn. The third pair starts the success show, and the base class's
 * win follows kWinDelay later.
 */
#include "game/minigames/lines/lian_xian_manager.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/content/registry.h"
#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/tween/tween.h"
#include "game/base/tools.h"
#include "game/minigames/lines/lian_xian_line.h"
#include "game/minigames/lines/ui_lian_xian.h"
#include "game/screens/ui_manager.h"
#include "game/services/platform.h"

namespace lockup {

engine::Vec3 LianXianManager::GetHitPoint(const PointerEventData& ped) const {
  if (!cam) return engine::Vec3(0);
  auto* physics = engine().Find<engine::PhysicsWorld>();
  if (!physics) return engine::Vec3(0);
  auto hit = physics->Raycast(cam->ScreenPointToRay(ped.position), 10);
  // The origin stands for "not on the board", also when the hit collider carries another tag.
  if (!hit || !hit->collider || hit->collider->object().tag() != kBoardTag) return engine::Vec3(0);
  return hit->point;
}

bool LianXianManager::Within(const engine::Vec3& c, const engine::Vec3& p, float maxDst) {
  const engine::Vec3 d = c - p;
  // Both sides are squares, so the default 0.0225 means a reach of 0.15: an offset of (0.1, 0.1)
  // gives 0.02 and counts, (0.11, 0.11) gives 0.0242 and does not.
  return glm::dot(d, d) < maxDst;
}

bool LianXianManager::Near(const engine::Ref<engine::SceneObject>& picture, const engine::Vec3& p) const {
  return picture && Within(picture->transform().position(), p, maxDst);
}

void LianXianManager::CheckStart(PointerEventData& ped) {
  // lineIndex is 3 as soon as the third pair is made, while the base win waits for kWinDelay; this
  // test keeps a fourth line from starting in between.
  if (lineIndex > 2 || GameOver()) return;
  const engine::Vec3 p = GetHitPoint(ped);
  for (int i = 0; i < 3; ++i) {
    const size_t k = size_t(i);
    if (k < left.size() && !leftCheck[k] && Near(left[k], p)) {
      isLeft = true;
    } else if (k < right.size() && !rightCheck[k] && Near(right[k], p)) {
      isLeft = false;
    } else {
      continue;
    }
    startIndex = i;
    AddLinePoint(p);
    return;
  }
}

void LianXianManager::Move(PointerEventData& ped) {
  if (startIndex < 0) return;
  const engine::Vec3 p = GetHitPoint(ped);
  // A miss comes back as the origin, so points within 0.1 of it are dropped; otherwise the line
  // would jump there when the finger leaves the board.
  if (glm::length(p) > 0.1f) AddLinePoint(p);
}

void LianXianManager::AddLinePoint(const engine::Vec3& pos) {
  if (size_t(lineIndex) >= line.size() || !line[size_t(lineIndex)]) return;
  const engine::Vec3 forward = !left.empty() && left[0] ? left[0]->transform().forward() : engine::Vec3(0, 0, 1);
  // Each later line is shifted by another 0.01 against the pictures' forward axis (0, 0.01, 0.02),
  // so that crossing lines do not share one plane.
  line[size_t(lineIndex)]->AddPos(pos - forward * (float(lineIndex) * 0.01f));
}

void LianXianManager::CheckEnd(PointerEventData& ped) {
  if (startIndex < 0) return;
  const engine::Vec3 p = GetHitPoint(ped);
  int pairLeft = -1, pairRight = -1;
  for (int i = 0; i < 3 && pairLeft < 0; ++i) {
    const size_t k = size_t(i);
    // answer maps left to right, so a line begun on the right looks for the left picture whose
    // answer is startIndex. With answer {2, 0, 1}, a start on left 0 needs right 2, and a start on
    // right 0 needs left 1.
    if (!isLeft && k < left.size() && Near(left[k], p) && k < answer.size() && answer[k] == startIndex) {
      pairLeft = i;
      pairRight = startIndex;
    } else if (isLeft && k < right.size() && Near(right[k], p) && size_t(startIndex) < answer.size() &&
               i == answer[size_t(startIndex)]) {
      pairLeft = startIndex;
      pairRight = i;
    }
  }
  LianXianLine* drawn = size_t(lineIndex) < line.size() ? line[size_t(lineIndex)].get() : nullptr;
  if (pairLeft < 0) {
    // lineIndex stays as it is, so the next attempt draws with this same, now empty, line.
    if (drawn) drawn->Clear();
    startIndex = -1;
    return;
  }
  // Both indexes have passed Near, one at the press and one above, which is what allows indexing
  // without another range check.
  for (engine::SceneObject* picture : {left[size_t(pairLeft)].get(), right[size_t(pairRight)].get()})
    engine::Tweens::ShakeScale(picture->transform(), 0.3f, 0.1f, 10, 90, true);
  leftCheck[size_t(pairLeft)] = true;
  rightCheck[size_t(pairRight)] = true;
  if (drawn) drawn->ChangeMat(greenMat);
  ++lineIndex;
  startIndex = -1;
  Platform::Vibrate(30, 10);
  if (lineIndex > 2) Win();
}

void LianXianManager::Win() {
  if (passAnim) {
    passAnim->object().SetActive(true);
    const engine::AnimatorStateInfo state = passAnim->GetCurrentAnimatorStateInfo(0);
    if (state.valid()) passAnim->Play(state.name, 0, 0);
  }
  if (auto* page = ScreenAs<UILianXian>()) page->ShowNice();
  if (UIManager* ui = UIManager::Instance()) ui->ShowSuccessPS();
  // The qualified name is needed: this Win hides the base one, and a plain call would schedule
  // itself again and again.
  Invoke([this] { MiniGame<LianXianManager>::Win(); }, kWinDelay);
}

void LianXianManager::CheckLevel(std::vector<std::string>& problems) const {
  const std::string at = transform().Path() + ": LianXianManager: ";
  if (!cam) problems.push_back(at + "cam: not set");
  if (!greenMat) problems.push_back(at + "greenMat: not set");
  if (!passAnim) problems.push_back(at + "passAnim: not set (the success animation)");
  auto three = [&](const char* field, size_t n, size_t set) {
    // The list must have three entries and all of them set; a list of two and a list of three with
    // one null both read "2 of 3 set".
    if (n != 3 || set != 3) problems.push_back(at + Tools::Join(field, ": ", set, " of 3 set"));
  };
  auto count = [](const auto& refs) { return size_t(std::count_if(refs.begin(), refs.end(), [](auto& r) { return bool(r); })); };
  three("line", line.size(), count(line));
  three("left", left.size(), count(left));
  three("right", right.size(), count(right));
  for (const auto& l : line)
    if (l && !l->object().GetComponent<engine::LineRenderer>())
      problems.push_back(l->transform().Path() + ": LianXianLine: line: no LineRenderer beside it");
  // Sorting a copy shows whether it is a permutation: {2, 0, 1} becomes {0, 1, 2}, while {0, 0, 2}
  // stays different and is reported.
  std::vector<int> sorted = answer;
  std::sort(sorted.begin(), sorted.end());
  if (sorted != std::vector<int>{0, 1, 2})
    problems.push_back(at + "answer: must pair each left picture with another right one (a permutation of 0, 1, 2)");
  bool board = false;
  for (const engine::Collider* c : object().GetComponentsInChildren<engine::Collider>(true))
    board = board || c->object().tag() == kBoardTag;
  if (!board) problems.push_back(at + "no collider tagged \"WhiteBoard\" in the level: no touch would reach the board");
}

void LianXianManager::Register(engine::TypeRegistry& registry) {
  registry.Register<LianXianManager>()
      .Field("redMat", &LianXianManager::redMat)
      .Field("greenMat", &LianXianManager::greenMat)
      .Field("cam", &LianXianManager::cam)
      .Field("passAnim", &LianXianManager::passAnim)
      .Field("line", &LianXianManager::line)
      .Field("left", &LianXianManager::left)
      .Field("right", &LianXianManager::right)
      .Field("answer", &LianXianManager::answer)
      .Field("startIndex", &LianXianManager::startIndex)
      .Field("isLeft", &LianXianManager::isLeft)
      .Field("lineIndex", &LianXianManager::lineIndex)
      .Field("maxDst", &LianXianManager::maxDst);
}

}  // namespace lockup
