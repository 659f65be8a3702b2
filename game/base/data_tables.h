#pragma once
// The data tables under "Data/" and their row classes, read by DataReader::LoadCSV, and the
// reward tuning asset.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/better_list.h"

namespace engine {
class Random;
class Resources;
}  // namespace engine

namespace lockup {

// The cells of one data row, marker removed. Cells past the row's end read as empty text.
class RowCells {
 public:
  explicit RowCells(const BetterList<std::string>& cells) : cells_(&cells) {}
  int count() const { return cells_->size; }
  const std::string& Text(int i) const;
  int Int(int i) const;

 private:
  const BetterList<std::string>* cells_;
};

struct Level {
  static constexpr int kCells = 3;
  int id = 0;
  int type = 0;
  int typeid_ = 0;  // the column "typeid"
  static Level Create(const RowCells& c);
};

struct Skin {
  static constexpr int kCells = 4;
  int id = 0;
  int ShowOrder = 0;
  std::string pose;
  std::string modelName;
  static Skin Create(const RowCells& c);
};

struct Reward_KeyBox {
  static constexpr int kCells = 5;
  int index = 0;
  bool skin = false;  // the row gives skins (its kind cell reads 0)
  std::vector<std::string> strArr;
  std::vector<int> rewardSkin;
  int rewardMin = 0;
  int rewardMax = 0;
  int boxCount = 0;
  bool best = false;
  static Reward_KeyBox Create(const RowCells& c);
  // rewardMin when there is no upper bound, else a draw from rewardMin to rewardMax - 1.
  int GetReward(engine::Random& random) const;
  // The skin ids of a skin row; empty for a coin row.
  const std::vector<int>& GetRewardSkin() const { return rewardSkin; }
};

struct Reward_LuckyBox {
  static constexpr int kCells = 3;
  int index = 0;
  int reward = 0;
  int weight = 0;
  static Reward_LuckyBox Create(const RowCells& c);
};

struct Reward_Progress {
  static constexpr int kCells = 4;
  int index = 0;
  int addProgress = 0;
  int rewardType = 0;
  int reward = 0;
  static Reward_Progress Create(const RowCells& c);
};

// The reward tuning asset "Data/Reward/Reward Config" (JSON). Keys it leaves out keep the defaults.
struct RewardConfig {
  std::vector<int> StoreUnlockRandomMoney{250, 500, 800, 1200, 1500, 1800};
  int StoreADRewardMoney = 250;
  int CompletedRewardMoney = 50;
  int AddProgress_AD = 15;

  // Null when the asset is missing or malformed (logged with the file and the reason).
  // `why`, when given, receives the reason.
  static std::optional<RewardConfig> Load(engine::Resources& resources, std::string_view path = "Data/Reward/Reward Config",
                                          std::string* why = nullptr);
  // The rules the game relies on; one message per broken rule.
  std::vector<std::string> Check() const;
  // Puts back the default of each value that breaks a rule (a price that is not positive is left
  // out, and an empty list takes the default prices), so the game never plays on what Check
  // refuses; the messages are Check's.
  std::vector<std::string> KeepUsable();
  // The price of the next coin purchase after `unlockCount` purchases.
  int StorePrice(int unlockCount) const;
};

// Why a reward row cannot be used as written, or empty when it can. Coin prizes, weights and
// shares are never below zero; a skin prize names a skin of Data/Skin (skinIds).
std::string RowProblem(const Reward_Progress& row);
std::string RowProblem(const Reward_KeyBox& row, const std::vector<int>& skinIds);
std::string RowProblem(const Reward_LuckyBox& row);

// A data row that reads a cell its row does not have: where and what.
struct ShortRow {
  int line;
  int cells;
  int expected;
};

// The data rows of a table's text, with the rows that are too short for their row class.
template <typename T>
BetterList<T> ParseTable(std::string_view bytes, std::vector<ShortRow>* shortRows = nullptr);

namespace DataReader {
// Loads "Data/" + fileName; null (with the warning "load data file error = " + fileName) when missing.
template <typename T>
std::optional<BetterList<T>> LoadCSV(engine::Resources& resources, std::string_view fileName);
}  // namespace DataReader

}  // namespace lockup
