/*
 * Runs one round of the shuffle as a chain of timed steps. Prepare() picks the coin's cup and
 * lifts it, Play() lowers it and starts the swaps, and each Swap() books the next and hands its
 * pair to EndSwap() when the turn is done. The last EndSwap() sets canOpen, which lets Open() take
 * a single choice and book the win or the loss. index, r1 and r2 are slots in cups, so they name a
 * cup wherever it has moved, not a place on the table.
 */
#include "game/minigames/cups/huan_wei_zhi_manager.h"

#include <algorithm>

#include "engine/content/registry.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/render/particle_system.h"
#include "engine/tween/tween.h"
#include "game/base/msg_center.h"
#include "engine/physics/collider.h"
#include "game/minigames/cups/huan_wei_zhi_cha.h"
#include "game/minigames/cups/huan_wei_zhi_clicker.h"
#include "game/minigames/cups/ui_huan_wei_zhi.h"
#include "game/screens/ui_manager.h"
#include "game/services/audio_manager.h"
#include "game/services/platform.h"

namespace lockup {

std::pair<int, int> HuanWeiZhiManager::PickPair(engine::Random& random, int last) {
  int r1 = random.Range(0, 3);
  while (r1 == last) r1 = random.Range(0, 3);
  // Only 0 or 1 is drawn, and a match with r1 moves up by one: r1 = 1 gives 0 or 2, r1 = 2 gives 0
  // or 1, and r1 = 0 gives 1 both times.
  int r2 = random.Range(0, 2);
  if (r2 == r1) r2 += 1;
  return {r1, r2};
}

UIHuanWeiZhi* HuanWeiZhiManager::Page() const { return ScreenAs<UIHuanWeiZhi>(); }

void HuanWeiZhiManager::CheckLevel(std::vector<std::string>& problems) const {
  int found = 0;
  for (const auto& c : cups) found += c ? 1 : 0;
  if (cups.size() != 3 || found != 3)
    problems.push_back("HuanWeiZhiManager: cups: the shuffle needs 3 cups, the level gives " + std::to_string(found));
  for (const auto& c : cups) {
    if (!c) continue;
    if (!c->GetComponent<engine::Collider>())
      problems.push_back("HuanWeiZhiManager: cups: " + c->name() + " has no collider for the tap's ray");
    if (!c->GetComponent<HuanWeiZhiClicker>())
      problems.push_back("HuanWeiZhiManager: cups: " + c->name() + " has no HuanWeiZhiClicker");
  }
  if (!coin) problems.push_back("HuanWeiZhiManager: coin: missing");
  if (!parent) problems.push_back("HuanWeiZhiManager: parent: missing (the pivot of a swap)");
  if (swapCount < 1) problems.push_back("HuanWeiZhiManager: swapCount: at least 1 swap");
  // All swaps share one pivot, so a swap that began during a turn would move cups still attached
  // to it.
  if (swapTime <= 0 || swapInterval < swapTime)
    problems.push_back("HuanWeiZhiManager: swapInterval: a swap must end before the next starts (swapTime > 0, "
                       "swapInterval >= swapTime)");
}

void HuanWeiZhiManager::Prepare() {
  index = engine().random().Range(0, 3);
  canOpen = false;
  curSwapCount = 0;
  lastR1 = -1;
  if (size_t(index) < cups.size() && cups[size_t(index)]) {
    engine::Transform& cup = cups[size_t(index)]->transform();
    // The coin is placed and startY read while the cup is still at rest; after the lift both would
    // be too high.
    if (coin) coin->transform().SetPosition(cup.position() + engine::Vec3(0, kCoinLift, 0));
    startY = cup.localPosition().y;
    engine::Vec3 p = cup.localPosition();
    p.y = startY + kShowHeight;
    cup.SetLocalPosition(p);
  }
  if (huanWeiZhiCha) huanWeiZhiCha->SetFangPose(index);
  if (liHuaPs) liHuaPs->object().SetActive(false);
}

void HuanWeiZhiManager::Play() {
  Invoke([] { AudioManager::PlayAudio("7_BeiZiKo"); }, 0.1f);
  // Whatever delay the level gave, the cup starts down at once and the first swap follows 0 + 2 s
  // later.
  delay = 0;
  if (size_t(index) < cups.size() && cups[size_t(index)]) {
    engine::SceneObject* cup = cups[size_t(index)].get();
    engine::Tweens::LocalMoveY(cup->transform(), startY, kLowerTime)
        .SetDelay(delay)
        .SetEase(engine::Ease::InSine)
        .OnComplete([this, cup] {
          // Attached only once the cup is down: as a child any earlier, the coin would sink along
          // with it.
          if (coin) coin->transform().SetParent(&cup->transform(), true);
          MsgCenter::SendMsg("StartHuanWeiZhi");
        })
        .Bind(*GO);
  }
  // Swap() swapCount times: the first after delay + 2 s, then one every swapInterval.
  Invoke([this] { Swap(); }, delay + kFirstSwapAfter);
  if (huanWeiZhiCha) huanWeiZhiCha->SetFang(index);
}

void HuanWeiZhiManager::Swap() {
  ++curSwapCount;
  // The count is of swaps begun, so with swapCount 5 the fifth call books no other.
  if (curSwapCount < swapCount) Invoke([this] { Swap(); }, swapInterval);
  const auto [r1, r2] = PickPair(engine().random(), lastR1);
  lastR1 = r1;
  if (!parent || size_t(std::max(r1, r2)) >= cups.size() || !cups[size_t(r1)] || !cups[size_t(r2)]) return;
  engine::Transform& pivot = parent->transform();
  engine::Transform& a = cups[size_t(r1)]->transform();
  engine::Transform& b = cups[size_t(r2)]->transform();
  // The pivot moves before the cups are attached, or it would drag them along. Half a turn about
  // the midpoint exchanges them: cups at x = 0 and 2 turn about 1 and end at 2 and 0.
  pivot.SetPosition((a.position() + b.position()) * 0.5f);
  a.SetParent(&pivot, true);
  b.SetParent(&pivot, true);
  AudioManager::PlayAudio("6_BeiZiZhuan", 0.4f);
  Platform::Vibrate(40, 15);
  engine::Tweens::LocalRotate(pivot, {0, 180, 0}, swapTime, engine::RotateMode::LocalAxisAdd)
      .SetEase(engine::Ease::Linear)
      .OnComplete([this, first = r1, second = r2] { EndSwap(first, second); })
      .Bind(*GO);
}

void HuanWeiZhiManager::EndSwap(int r1, int r2) {
  // The cups leave the pivot with their world positions kept, so the next swap can move it without
  // moving them.
  for (int r : {r1, r2})
    if (cups[size_t(r)]) cups[size_t(r)]->transform().SetParent(Trans, true);
  // The count reaches swapCount when the last turn begins, so the choice opens here at its end and
  // not in Swap().
  if (curSwapCount != swapCount) return;
  canOpen = true;
  if (UIHuanWeiZhi* page = Page()) page->ShowHint();
  MsgCenter::SendMsg("StopHuanWeiZhi");
}

void HuanWeiZhiManager::Lift(engine::SceneObject& cup) {
  engine::Transform& t = cup.transform();
  // The target is relative to the present height, which works because a cup is lifted at most once
  // per round.
  engine::Tweens::LocalMoveY(t, t.localPosition().y + kOpenHeight, kOpenTime).Bind(*GO);
}

void HuanWeiZhiManager::Open(engine::SceneObject* go) {
  if (!canOpen || !go) return;
  const auto it = std::find_if(cups.begin(), cups.end(), [go](const auto& c) { return c.get() == go; });
  if (it == cups.end()) return;  // not a cup: the tap chose nothing
  if (UIHuanWeiZhi* page = Page()) page->HideHint();
  // Closed only after the object proved to be a cup, so a miss leaves the choice open and a second
  // tap on a cup does nothing.
  canOpen = false;
  const int a = int(it - cups.begin());
  if (a == index) {
    // Detached before Lift(), or the coin would rise with its cup.
    if (coin) coin->transform().SetParent(Trans, true);
    if (UIHuanWeiZhi* page = Page()) page->ShowNice();
    MsgCenter::SendMsg("HuanWeiZhiWin");
    if (UIManager* ui = UIManager::Instance()) ui->ShowSuccessPS();
    Invoke([this] { Win(); }, kResultDelay);
    if (liHuaPs) {
      liHuaPs->transform().SetPosition(cups[size_t(index)]->transform().position());
      liHuaPs->object().SetActive(true);
      liHuaPs->Play(true);
    }
  } else {
    Global::lockFailed = true;
    AudioManager::PlayAudio("failed");
    if (UIHuanWeiZhi* page = Page()) page->ShowUnluck();
    MsgCenter::SendMsg("HuanWeiZhiLose");
    // The reveal ends 0.35 + 0.5 = 0.85 s after the tap, before the loss at 1.5 s.
    Invoke([this] { Lose(); }, kResultDelay);
    // The coin's cup lifts a moment later, so the player sees where the coin was.
    if (engine::SceneObject* right = cups[size_t(index)].get())
      Invoke([this, right] { Lift(*right); }, kRevealDelay);
  }
  Lift(*go);
}

void HuanWeiZhiManager::Register(engine::TypeRegistry& registry) {
  registry.Register<HuanWeiZhiManager>()
      .Field("delay", &HuanWeiZhiManager::delay)
      .Field("cups", &HuanWeiZhiManager::cups)
      .Field("coin", &HuanWeiZhiManager::coin)
      .Field("parent", &HuanWeiZhiManager::parent)
      .Field("index", &HuanWeiZhiManager::index)
      .Field("canOpen", &HuanWeiZhiManager::canOpen)
      .Field("swapCount", &HuanWeiZhiManager::swapCount)
      .Field("swapTime", &HuanWeiZhiManager::swapTime)
      .Field("swapInterval", &HuanWeiZhiManager::swapInterval)
      .Field("curSwapCount", &HuanWeiZhiManager::curSwapCount)
      .Field("startY", &HuanWeiZhiManager::startY)
      .Field("liHuaPs", &HuanWeiZhiManager::liHuaPs)
      .Field("huanWeiZhiCha", &HuanWeiZhiManager::huanWeiZhiCha)
      .Field("lastR1", &HuanWeiZhiManager::lastR1);
}

}  // namespace lockup
