#pragma once
// The player's lasting progress, held in memory and written to the store at every change.

#include <optional>
#include <vector>

#include "game/base/base_behaviour.h"
#include "game/base/better_list.h"

#include "engine/prefs/prefs.h"

namespace engine {
class TypeRegistry;
}  // namespace engine

namespace lockup {

struct Reward_Progress;

class PrefsManager : public GlobalSingleton<PrefsManager> {
  LOCKUP_COMPONENT(PrefsManager)

 public:
  bool IsFirst() const { return isFirst_; }
  bool IsVibrateOn() const { return vibrate_; }
  int CurLevel() const { return curLevel_; }
  int CoinNum() const { return coinNum_; }
  int KeyCount() const { return keyCount_; }
  int PlayerID() const { return playerID_; }
  float ChaProgress() const { return chaProgress_; }
  int ChaUnlockCount() const { return chaUnlockCount_; }
  int ChaProgressIndex() const { return chaProgressIndex_; }
  int LastGetKeyLevel() const { return lastGetKeyLevel_; }
  bool LockOrder() const { return lockOrder_; }
  const std::optional<std::vector<int>>& Order() const { return order_; }
  const BetterList<int>& ChaUnlock() const { return chaUnlock_; }
  int FirstTime() const { return firstTime_; }

  // Groups the writes of one player action (a purchase, a prize) into one commit:
  //   { auto purchase = prefs->Group(); prefs->AddCoinNum(-price); prefs->UnlockCha(id); }
  engine::Prefs::Group Group() const;

  void SetVibrateState(bool state);
  bool AddCoinNum(int addCoin);
  void UseCha(int id);
  bool IsChaUnlock(int id) const { return chaUnlock_.Contains(id); }
  void AddUnlockCount();
  void UnlockCha(int id);
  void NextLevel();
  void PreLevel();
  void AddKeyCount();
  void UseKey();
  void ClearKey();
  // The progress rows come from the level flow's table.
  bool AddProgress(float add, const BetterList<Reward_Progress>& rows);
  void CheckProgress(const BetterList<Reward_Progress>& rows);
  void SetFirstTime(int firstTime);
  void SetLockOrder(const std::vector<int>& order);
  void Unlock();

  static void Register(engine::TypeRegistry& registry);

 protected:
  void OnAwake() override;

 private:
  engine::Prefs& store() const;
  void Load();
  void ReportFirstRun();

  bool isFirst_ = true;
  bool vibrate_ = true;
  int curLevel_ = 1;
  int coinNum_ = 0;
  int keyCount_ = 0;
  int playerID_ = 1;
  float chaProgress_ = 0;
  int chaUnlockCount_ = 0;
  int chaProgressIndex_ = 0;
  int lastGetKeyLevel_ = 0;
  bool lockOrder_ = false;
  std::optional<std::vector<int>> order_;
  BetterList<int> chaUnlock_;
  int firstTime_ = -1;
};

}  // namespace lockup
