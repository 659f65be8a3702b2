#include "game/services/prefs_manager.h"

#include "engine/content/registry.h"
#include "engine/prefs/prefs.h"
#include "game/base/data_extension.h"
#include "game/base/data_tables.h"
#include "game/base/tools.h"
#include "game/services/flurry.h"

namespace lockup {

engine::Prefs& PrefsManager::store() const { return engine().Get<engine::Prefs>(); }

void PrefsManager::OnAwake() { Load(); }

void PrefsManager::Load() {
  engine::Prefs& p = store();
  isFirst_ = p.GetInt("IsFirst", 1) == 1;
  if (isFirst_) p.SetInt("IsFirst", 0);
  vibrate_ = Tools::GetBool(p, "Vibrate", true);
  curLevel_ = p.GetInt("CurLevel", 1);
  coinNum_ = p.GetInt("CoinNum", 0);
  keyCount_ = p.GetInt("KeyCount", 0);
  playerID_ = p.GetInt("PlayerID", 1);
  chaProgress_ = p.GetFloat("ChaProgress", 0);
  chaUnlockCount_ = p.GetInt("ChaUnlockCount", 0);
  chaProgressIndex_ = p.GetInt("ChaProgressIndex", 0);
  lastGetKeyLevel_ = p.GetInt("LAST_GET_KEY_LEVEL", 0);
  lockOrder_ = Tools::GetBool(p, "LockOrder", false);
  order_ = Tools::GetIntArr(p, "Order");
  chaUnlock_ = Tools::GetIntList(p, "ChaUnlock");
  if (chaUnlock_.size == 0) {
    chaUnlock_.Add(1);  // skin 1 is always owned
    Tools::SetList(p, "ChaUnlock", chaUnlock_);
  }
  firstTime_ = p.GetInt("FirstTime", -1);
  ReportFirstRun();
}

void PrefsManager::ReportFirstRun() {
  if (firstTime_ <= 0 || isFirst_) return;
  Flurry::LogOnceEvent("First", "First_Level", curLevel_);
  Flurry::LogOnceEvent("First", "First_Time", firstTime_ <= 1800 ? DataExtension::ToMinute(firstTime_) : "30+");
  SetFirstTime(-1);
}

void PrefsManager::SetVibrateState(bool state) {
  vibrate_ = state;
  Tools::SetBool(store(), "Vibrate", state);
}

bool PrefsManager::AddCoinNum(int addCoin) {
  long long next = (long long)coinNum_ + addCoin;
  if (next < 0) return false;
  if (next > INT_MAX) next = INT_MAX;  // a hoard that would overflow stops at the top
  coinNum_ = int(next);
  store().SetInt("CoinNum", coinNum_);
  return true;
}

void PrefsManager::UseCha(int id) {
  if (!IsChaUnlock(id)) return;
  playerID_ = id;
  store().SetInt("PlayerID", id);
}

void PrefsManager::AddUnlockCount() {
  ++chaUnlockCount_;
  store().SetInt("ChaUnlockCount", chaUnlockCount_);
}

void PrefsManager::UnlockCha(int id) {
  if (IsChaUnlock(id)) return;
  playerID_ = id;
  store().SetInt("PlayerID", id);
  chaUnlock_.Add(id);
  Tools::SetList(store(), "ChaUnlock", chaUnlock_);
}

void PrefsManager::NextLevel() {
  Unlock();
  ++curLevel_;
  store().SetInt("CurLevel", curLevel_);
}

void PrefsManager::PreLevel() {
  Unlock();
  if (curLevel_ <= 1) return;
  --curLevel_;
  store().SetInt("CurLevel", curLevel_);
}

void PrefsManager::AddKeyCount() {
  if (keyCount_ >= 3) return;
  ++keyCount_;
  store().SetInt("KeyCount", keyCount_);
  lastGetKeyLevel_ = curLevel_;
  store().SetInt("LAST_GET_KEY_LEVEL", lastGetKeyLevel_);
}

void PrefsManager::UseKey() {
  if (keyCount_ <= 0) return;
  --keyCount_;
  store().SetInt("KeyCount", keyCount_);
}

void PrefsManager::ClearKey() {
  if (keyCount_ <= 0) return;
  keyCount_ = 0;
  store().SetInt("KeyCount", 0);
}

bool PrefsManager::AddProgress(float add, const BetterList<Reward_Progress>& rows) {
  chaProgress_ += add;
  if (chaProgress_ < 1) {
    store().SetFloat("ChaProgress", chaProgress_);
    return false;
  }
  chaProgress_ = 0;
  store().SetFloat("ChaProgress", 0);
  const int n = rows.size;
  int next = -1;
  for (int k = 1; k <= n; ++k) {
    int row = ((chaProgressIndex_ + k) % n + n) % n;
    if (!IsChaUnlock(rows[row].reward)) {
      next = row;
      break;
    }
  }
  chaProgressIndex_ = next;
  store().SetInt("ChaProgressIndex", next);
  return true;
}

void PrefsManager::CheckProgress(const BetterList<Reward_Progress>& rows) {
  if (chaProgressIndex_ < 0) return;
  const int n = rows.size;
  for (int k = 0; k < n; ++k)
    if (!IsChaUnlock(rows[(chaProgressIndex_ + k) % n].reward)) return;
  chaProgressIndex_ = -1;
  store().SetInt("ChaProgressIndex", -1);
}

void PrefsManager::SetFirstTime(int firstTime) {
  firstTime_ = firstTime;
  store().SetInt("FirstTime", firstTime);
}

void PrefsManager::SetLockOrder(const std::vector<int>& order) {
  order_ = order;
  lockOrder_ = true;
  store().SetInt("LockOrder", 1);
  Tools::SetArr(store(), "Order", order);
}

void PrefsManager::Unlock() {
  lockOrder_ = false;
  store().SetInt("LockOrder", 0);
}

void PrefsManager::Register(engine::TypeRegistry& registry) { registry.Register<PrefsManager>(); }

}  // namespace lockup
