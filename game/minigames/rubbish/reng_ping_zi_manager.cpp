/*
 * Runs the rules of a level: whose turn it is among the bins, when the level is won or lost, and
 * which throws are reported. Most of it hangs on index, which picks the current bin, goes up by
 * one for each catch and equals the number of bins once all are filled. A catching bin calls
 * Record, then InToLaJiTong, and Next only after a delay, because InToLaJiTong needs the index of
 * the bin just filled.
 */
#include "game/minigames/rubbish/reng_ping_zi_manager.h"

#include <algorithm>

#include "engine/content/registry.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "game/base/tools.h"
#include "game/flow/global.h"
#include "game/minigames/rubbish/aim_line.h"
#include "game/minigames/rubbish/aim_line_ctrl.h"
#include "game/minigames/rubbish/la_ji_tong.h"
#include "game/minigames/rubbish/ui_reng_zhi_tuan.h"
#include "game/rewards/key_entity.h"
#include "game/screens/listeners.h"
#include "game/screens/ui_main.h"
#include "game/screens/ui_manager.h"
#include "game/services/flurry.h"

namespace lockup {

UIRengZhiTuan* RengPingZiManager::Page() const { return ScreenAs<UIRengZhiTuan>(); }

// Null once index has run past the list, which is how Next knows that the last bin is filled.
LaJiTong* RengPingZiManager::Current() const {
  return index >= 0 && size_t(index) < laJiTongs.size() ? laJiTongs[size_t(index)].get() : nullptr;
}

void RengPingZiManager::CheckLevel(std::vector<std::string>& problems) const {
  const std::string at = object().transform().Path() + ": RengPingZiManager: ";
  if (!aimLine) problems.push_back(at + "aimLine: no launch point (AimLine)");
  if (!ball) problems.push_back(at + "ball: no rubbish template");
  if (laJiTongs.empty()) problems.push_back(at + "laJiTongs: no bins");
  for (size_t i = 0; i < laJiTongs.size(); ++i) {
    // An unset trigger is fine if a child has a TriggerListener, since the bin looks for one
    // itself when it awakes.
    if (!laJiTongs[i]) problems.push_back(at + "laJiTongs[" + std::to_string(i) + "]: not a bin (LaJiTong)");
    else if (!laJiTongs[i]->trigger && !laJiTongs[i]->object().GetComponentInChildren<TriggerListener>())
      problems.push_back(laJiTongs[i]->object().transform().Path() + ": LaJiTong: trigger: no catching area (TriggerListener)");
  }
  if (maxBallCount <= 0) problems.push_back(at + "maxBallCount: no pieces to throw (" + std::to_string(maxBallCount) + ")");
}

void RengPingZiManager::Prepare() {
  // The test fixture works out its throws with this same gravity, so the two must change together.
  engine().Get<engine::PhysicsWorld>().SetGravity({0, -9.81f, 0});
  if (key && Global::Instance()) {
    isShowKey = Global::Instance()->IsShowKey();
    key->SetActive(isShowKey);
  } else if (key) {
    key->SetActive(false);
  }
}

void RengPingZiManager::Record(const std::string& tName) {
  if (isSecondChance || !Global::Instance()) return;
  // Reports the rise in LaJiCount since the last record: 5 now and 3 before gives 2. The clamp
  // makes no rise count as 1.
  Flurry::LogEvent("RengZhiTuan", Global::Instance()->CurLevelName, Tools::Join(tName, "_", std::clamp(LaJiCount - lastCount, 1, 100)));
  lastCount = LaJiCount;
}

void RengPingZiManager::InToLaJiTong(LaJiTong& bin) {
  if (UIRengZhiTuan* page = Page()) {
    // index still points at the filled bin, so the first of three shows as 1 of 3.
    page->ShowPoint(index + 1, int(laJiTongs.size()));
    if (IsLastLaJiTong() && page->aimLineCtrl) page->aimLineCtrl->PutAway();
  }
  if (!isShowKey || !key || !bin.object().GetComponentInChildren<KeyEntity>()) return;
  // Cleared as the key is won, so that a later catch cannot award it again.
  isShowKey = false;
  key->SetActive(false);
  UIManager* ui = UIManager::Instance();
  auto* game = ui ? dynamic_cast<UIGame*>(ui->uiGame.get()) : nullptr;
  if (game && cam) game->GetKey(engine::Vec2(cam->WorldToScreenPoint(key->transform().position())));
}

void RengPingZiManager::Next() {
  // The last bin is not hidden; it stays in view for the win.
  if (!IsLastLaJiTong())
    if (LaJiTong* bin = Current()) bin->Hide();
  // With three bins, index 1 and 2 bring up the next bin, while 3 finds none and leads to the win.
  ++index;
  if (LaJiTong* bin = Current()) {
    bin->Show();
    return;
  }
  if (UIManager* ui = UIManager::Instance()) ui->ShowSuccessPS();
  Invoke([this] { Win(); }, 1.6f);
}

void RengPingZiManager::TryRestart() {
  Invoke(
      [this] {
        // The wait gives the last piece time to land. If it filled the last bin, index has reached
        // the count and the win stands.
        if (index >= int(laJiTongs.size())) return;
        if (LaJiTong* bin = Current()) Record(bin->object().name());
        if (index > 0) LoseWithSecondChance();
        else Lose();
      },
      3);
}

bool RengPingZiManager::Resume() {
  // From here on Record reports nothing, so second-chance throws stay out of the statistics.
  isSecondChance = true;
  // With four bins and one filled, index is 1 and three pieces are given.
  maxBallCount = int(laJiTongs.size()) - index;
  // The screen was set up as it showed, before the count was known.
  if (UIRengZhiTuan* page = Page()) page->SetLaJiCount(maxBallCount);
  return false;
}

void RengPingZiManager::Register(engine::TypeRegistry& registry) {
  registry.Register<RengPingZiManager>()
      .Field("aimLine", &RengPingZiManager::aimLine)
      .Field("ball", &RengPingZiManager::ball)
      .Field("laJiTongs", &RengPingZiManager::laJiTongs)
      .Field("maxBallCount", &RengPingZiManager::maxBallCount)
      .Field("key", &RengPingZiManager::key)
      .Field("cam", &RengPingZiManager::cam)
      .Field("index", &RengPingZiManager::index)
      .Field("isShowKey", &RengPingZiManager::isShowKey)
      .Field("isSecondChance", &RengPingZiManager::isSecondChance)
      .Field("LaJiCount", &RengPingZiManager::LaJiCount)
      .Field("lastCount", &RengPingZiManager::lastCount);
}

}  // namespace lockup
