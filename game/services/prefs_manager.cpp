/*
 * Loads the player's progress from the engine's preference store into fields and keeps the two in
 * step afterwards. Load runs on awake, replaces unusable stored values with usable ones, and ends
 * with a one-time report about the first run. After that each change updates the field and writes
 * its key at once, so reads never go back to the store. Changes that write several keys hold a
 * Prefs::Group so that they land in one commit.
 */
#include "game/services/prefs_manager.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

#include "engine/content/registry.h"
#include "engine/prefs/prefs.h"
#include "game/base/data_extension.h"
#include "game/base/data_tables.h"
#include "game/base/tools.h"
#include "game/services/flurry.h"

namespace lockup {

engine::Prefs::Group PrefsManager::Group() const { return engine::Prefs::Group(store()); }

engine::Prefs& PrefsManager::store() const { return engine().Get<engine::Prefs>(); }

void PrefsManager::OnAwake() { Load(); }

namespace {

// A count the game only ever adds one to stays far from the integer limit.
constexpr int kMaxCount = 1000000;

// A stored integer as the game may use it: one stored under another type is read as a number if
// it holds one, and a value out of range is clamped. Either is logged with what was read; the
// stored value stays as it was until the game changes it.
int ReadInt(engine::Prefs& p, const char* key, int defaultValue, int lo, int hi) {
  using Type = engine::Prefs::Type;
  // Stays empty for a stored integer, which is how the end of the function tells a plain read from
  // a converted one that must be logged.
  std::string read;
  long long v = defaultValue;
  switch (p.TypeOf(key)) {
    case Type::None: return defaultValue;
    case Type::Int: v = p.GetInt(key); break;
    case Type::Float: {
      float f = p.GetFloat(key);
      read = "the number " + std::to_string(f);
      // An infinite or NaN value leaves the default in place. The clamp comes first because
      // llround has no defined result beyond the range of long long.
      if (std::isfinite(f)) v = std::llround(std::clamp(double(f), -1e18, 1e18));
      break;
    }
    case Type::String: {
      std::string text = p.GetString(key);
      read = "the text \"" + text + "\"";
      long long n = 0;
      auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
      // The whole text has to be a number: "57" gives 57, while "57x" or a number too large for
      // long long keeps the default.
      if (ec == std::errc() && end == text.data() + text.size()) v = n;
      break;
    }
  }
  long long clamped = std::clamp<long long>(v, lo, hi);
  if (read.empty() && clamped == v) return int(v);
  if (read.empty()) read = std::to_string(v);
  engine::log::Warn("PrefsManager: stored ", key, " holds ", read, "; reading it as ", clamped);
  return int(clamped);
}

}  // namespace

void PrefsManager::Load() {
  engine::Prefs& p = store();
  // Open until Load returns, so it also covers the writes made by ReportFirstRun.
  engine::Prefs::Group startUp(p);
  isFirst_ = p.GetInt("IsFirst", 1) == 1;
  // Only the store is changed; isFirst_ stays true for the rest of this session and turns false at
  // the next start.
  if (isFirst_) p.SetInt("IsFirst", 0);
  vibrate_ = Tools::GetBool(p, "Vibrate", true);
  curLevel_ = ReadInt(p, "CurLevel", 1, 1, kMaxCount);
  coinNum_ = ReadInt(p, "CoinNum", 0, 0, INT_MAX);
  keyCount_ = ReadInt(p, "KeyCount", 0, 0, 3);
  playerID_ = ReadInt(p, "PlayerID", 1, 1, INT_MAX);
  chaProgress_ = p.GetFloat("ChaProgress", 0);
  if (!std::isfinite(chaProgress_) || chaProgress_ < 0) {  // a full bar (1 or more) is granted by AddProgress
    engine::log::Warn("PrefsManager: stored ChaProgress holds ", chaProgress_, "; reading it as 0");
    chaProgress_ = 0;
  }
  chaUnlockCount_ = ReadInt(p, "ChaUnlockCount", 0, 0, kMaxCount);
  // The lower bound is -1 because that value means no row is left to earn.
  chaProgressIndex_ = ReadInt(p, "ChaProgressIndex", 0, -1, kMaxCount);
  lastGetKeyLevel_ = ReadInt(p, "LAST_GET_KEY_LEVEL", 0, 0, kMaxCount);
  lockOrder_ = Tools::GetBool(p, "LockOrder", false);
  order_ = Tools::GetIntArr(p, "Order");
  chaUnlock_ = Tools::GetIntList(p, "ChaUnlock");
  if (chaUnlock_.size == 0) {
    chaUnlock_.Add(1);  // skin 1 is always owned
    Tools::SetList(p, "ChaUnlock", chaUnlock_);
  }
  firstTime_ = ReadInt(p, "FirstTime", -1, -1, INT_MAX);
  // Has to come last, as it uses isFirst_, curLevel_ and firstTime_.
  ReportFirstRun();
}

void PrefsManager::ReportFirstRun() {
  if (firstTime_ <= 0 || isFirst_) return;
  Flurry::LogOnceEvent("First", "First_Level", curLevel_);
  // 990 seconds is sent as "16:30" and 1860 as "30+".
  Flurry::LogOnceEvent("First", "First_Time", firstTime_ <= 1800 ? DataExtension::ToMinute(firstTime_) : "30+");
  SetFirstTime(-1);
}

void PrefsManager::SetVibrateState(bool state) {
  vibrate_ = state;
  Tools::SetBool(store(), "Vibrate", state);
}

bool PrefsManager::AddCoinNum(int addCoin) {
  // Summed in long long, since two large ints could overflow before the checks below see the
  // result.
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
  // The same ceiling ReadInt applies, so a saved count reads back unchanged.
  if (chaUnlockCount_ >= kMaxCount) return;
  ++chaUnlockCount_;
  store().SetInt("ChaUnlockCount", chaUnlockCount_);
}

void PrefsManager::UnlockCha(int id) {
  if (IsChaUnlock(id)) return;
  engine::Prefs::Group together(store());
  playerID_ = id;
  store().SetInt("PlayerID", id);
  chaUnlock_.Add(id);
  Tools::SetList(store(), "ChaUnlock", chaUnlock_);
}

void PrefsManager::NextLevel() {
  engine::Prefs::Group together(store());
  // Released before the limit check, so the order is unlocked even when the level cannot move.
  Unlock();
  if (curLevel_ >= kMaxCount) return;
  ++curLevel_;
  store().SetInt("CurLevel", curLevel_);
}

void PrefsManager::PreLevel() {
  engine::Prefs::Group together(store());
  Unlock();
  if (curLevel_ <= 1) return;
  --curLevel_;
  store().SetInt("CurLevel", curLevel_);
}

void PrefsManager::AddKeyCount() {
  // A refused key also leaves lastGetKeyLevel_ at the level that gave the last counted one.
  if (keyCount_ >= 3) return;
  engine::Prefs::Group together(store());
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
  engine::Prefs::Group together(store());
  chaProgress_ += add;
  if (chaProgress_ < 1) {
    store().SetFloat("ChaProgress", chaProgress_);
    return false;
  }
  // Progress beyond a full bar is dropped: 0.75 plus 0.5 leaves 0, not 0.25.
  chaProgress_ = 0;
  store().SetFloat("ChaProgress", 0);
  const int n = rows.size;
  int next = -1;
  for (int k = 1; k <= n; ++k) {
    // Starts after the current row and wraps round to end on it. With index 3 and five rows the
    // order is 4, 0, 1, 2, 3; with index -1 it starts at row 0.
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
  // Once at -1 the index is left alone here; only AddProgress looks for a row again.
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
  engine::Prefs::Group together(store());
  order_ = order;
  lockOrder_ = true;
  store().SetInt("LockOrder", 1);
  Tools::SetArr(store(), "Order", order);
}

void PrefsManager::Unlock() {
  // order_ keeps its last value; only the flag is dropped.
  lockOrder_ = false;
  store().SetInt("LockOrder", 0);
}

void PrefsManager::Register(engine::TypeRegistry& registry) { registry.Register<PrefsManager>(); }

}  // namespace lockup
