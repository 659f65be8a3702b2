/*
 * Turns table text into typed rows and reads the reward tuning JSON. LoadCSV fetches a text asset
 * and hands its bytes to ParseTable, which wraps the cells of each marked row in a RowCells and
 * lets the row class's Create pick them by position. Parsing is lenient: a bad or absent number
 * becomes 0, and judging the result is left to the RowProblem overloads. The tuning asset is
 * stricter: Load rejects wrong types outright, while KeepUsable repairs values that are well
 * formed but out of bounds.
 */
#include "game/base/data_tables.h"

#include <climits>
#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/content/resources.h"
#include "engine/content/template.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/base/byte_reader.h"
#include "game/base/data_extension.h"

namespace lockup {

using DataExtension::ParseInt;

// The empty string is static because the result is a reference and must outlive the call.
const std::string& RowCells::Text(int i) const {
  static const std::string empty;
  return i >= 0 && i < cells_->size ? (*cells_)[i] : empty;
}

int RowCells::Int(int i) const { return ParseInt(Text(i)); }

Level Level::Create(const RowCells& c) { return {c.Int(0), c.Int(1), c.Int(2)}; }

Skin Skin::Create(const RowCells& c) { return {c.Int(0), c.Int(1), c.Text(2), c.Text(3)}; }

// The prize cell's meaning depends on the kind cell. With kind 0, "3-7-9" gives rewardSkin {3, 7,
// 9}; with kind 1, "10-20" gives rewardMin 10 and rewardMax 20.
Reward_KeyBox Reward_KeyBox::Create(const RowCells& c) {
  Reward_KeyBox r;
  r.index = c.Int(0);
  // An empty or unreadable kind cell also parses as 0, so it makes a skin row.
  r.skin = c.Int(1) == 0;
  const std::string& text = c.Text(2);
  size_t start = 0;
  for (;;) {
    size_t minus = text.find('-', start);
    // Pushed before the exit test, so even an empty cell yields one piece and strArr[0] below
    // exists.
    r.strArr.push_back(text.substr(start, minus == std::string::npos ? std::string::npos : minus - start));
    if (minus == std::string::npos) break;
    start = minus + 1;
  }
  if (r.skin) {
    for (auto& piece : r.strArr) r.rewardSkin.push_back(ParseInt(piece));
  } else {
    r.rewardMin = ParseInt(r.strArr[0]);
    // 0 stands for no upper bound; GetReward then returns rewardMin without drawing.
    r.rewardMax = r.strArr.size() > 1 ? ParseInt(r.strArr[1]) : 0;
  }
  r.boxCount = c.Int(3);
  r.best = c.Int(4) == 1;
  return r;
}

int Reward_KeyBox::GetReward(engine::Random& random) const {
  if (rewardMax == 0) return rewardMin;
  return random.Range(rewardMin, rewardMax);
}

Reward_LuckyBox Reward_LuckyBox::Create(const RowCells& c) { return {c.Int(0), c.Int(1), c.Int(2)}; }

Reward_Progress Reward_Progress::Create(const RowCells& c) { return {c.Int(0), c.Int(1), c.Int(2), c.Int(3)}; }

std::optional<RewardConfig> RewardConfig::Load(engine::Resources& resources, std::string_view path, std::string* why) {
  auto asset = resources.Load<engine::JsonAsset>(path);
  if (!asset) {
    engine::log::Error("Missing reward tuning asset ", path);
    if (why) *why = "missing or malformed (see its file's report)";
    return std::nullopt;
  }
  RewardConfig config;
  const nlohmann::json& j = *asset->data;
  // Whole numbers only, and within the integer range: a price is never wrapped or rounded.
  auto integer = [](const nlohmann::json& v, const std::string& key) {
    // The unsigned test catches what the signed ones miss: 18446744073709551615 read as int64_t
    // becomes -1, which lies within the range.
    if (!v.is_number_integer() || v.get<int64_t>() < INT_MIN || v.get<int64_t>() > INT_MAX ||
        (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(INT_MAX)))
      throw std::runtime_error(key + " must be a whole number within the integer range, got " + v.dump());
    return v.get<int>();
  };
  try {
    if (!j.is_object()) throw std::runtime_error("it must be a JSON object");
    if (auto it = j.find("StoreUnlockRandomMoney"); it != j.end()) {
      if (!it->is_array()) throw std::runtime_error("StoreUnlockRandomMoney must be a list of prices");
      // The asset's list replaces the default prices rather than extending them. An empty list is
      // accepted here and leaves no prices until KeepUsable runs.
      config.StoreUnlockRandomMoney.clear();
      for (const auto& price : *it) config.StoreUnlockRandomMoney.push_back(integer(price, "StoreUnlockRandomMoney"));
    }
    for (auto [key, field] : {std::pair{"StoreADRewardMoney", &RewardConfig::StoreADRewardMoney},
                              std::pair{"CompletedRewardMoney", &RewardConfig::CompletedRewardMoney},
                              std::pair{"AddProgress_AD", &RewardConfig::AddProgress_AD}})
      if (auto it = j.find(key); it != j.end()) config.*field = integer(*it, key);
  } catch (const std::exception& e) {
    engine::log::Error("Malformed reward tuning asset ", asset->file, ": ", e.what());
    if (why) *why = e.what();
    return std::nullopt;
  }
  return config;
}

// Repairs a copy, so this object stays unchanged and the messages can't drift from KeepUsable's.
std::vector<std::string> RewardConfig::Check() const { return RewardConfig(*this).KeepUsable(); }

std::vector<std::string> RewardConfig::KeepUsable() {
  const RewardConfig defaults;
  std::vector<std::string> errors;
  if (StoreUnlockRandomMoney.empty()) errors.push_back("StoreUnlockRandomMoney needs at least one price");
  for (int price : StoreUnlockRandomMoney)
    if (price <= 0) errors.push_back("StoreUnlockRandomMoney holds a price that is not positive: " + std::to_string(price));
  // Runs after the loop above has reported each bad price. The emptiness test is then repeated,
  // since a list such as {0, -5} is empty only now and takes the defaults.
  std::erase_if(StoreUnlockRandomMoney, [](int price) { return price <= 0; });
  if (StoreUnlockRandomMoney.empty()) StoreUnlockRandomMoney = defaults.StoreUnlockRandomMoney;
  for (auto [key, field] : {std::pair{"CompletedRewardMoney", &RewardConfig::CompletedRewardMoney},
                            std::pair{"StoreADRewardMoney", &RewardConfig::StoreADRewardMoney},
                            std::pair{"AddProgress_AD", &RewardConfig::AddProgress_AD}})
    if (this->*field <= 0) {
      errors.push_back(std::string(key) + " must be positive");
      this->*field = defaults.*field;
    }
  return errors;
}

std::string RowProblem(const Reward_Progress& row) {
  if (row.addProgress < 0) return "addProgress " + std::to_string(row.addProgress) + " is below zero";
  return {};
}

std::string RowProblem(const Reward_KeyBox& row, const std::vector<int>& skinIds) {
  std::string text;
  for (size_t i = 0; i < row.strArr.size(); ++i) text += (i ? "-" : "") + row.strArr[i];
  // Checks the raw pieces, because ParseInt has already turned bad text into 0 in the parsed
  // fields. "5--7" splits into "5", "" and "7" and is refused for the empty middle piece.
  for (const std::string& piece : row.strArr)
    if (piece.empty() || DataExtension::ParseInt(piece) <= 0)
      return "the prize \"" + text + "\" holds a part that is not a number above zero (\"-\" joins a range or a list)";
  if (row.skin) {
    for (int id : row.rewardSkin)
      if (std::find(skinIds.begin(), skinIds.end(), id) == skinIds.end())
        return "skin " + std::to_string(id) + " is not in Data/Skin";
    if (row.rewardSkin.empty()) return "a skin prize names no skin";
    return {};
  }
  if (row.rewardMin < 0 || row.rewardMax < 0) return "a coin prize below zero";
  // The upper bound is exclusive, so "10-10" has nothing to draw, while "10-11" always gives 10.
  if (row.rewardMax != 0 && row.rewardMax <= row.rewardMin) return "the coin range is empty";
  return {};
}

std::string RowProblem(const Reward_LuckyBox& row) {
  if (row.reward < 0) return "reward " + std::to_string(row.reward) + " is below zero";
  if (row.weight < 0) return "weight " + std::to_string(row.weight) + " is below zero";
  return {};
}

// Clamps the count to the list: with the default prices, 0 gives 250, and 5 or more gives 1800.
int RewardConfig::StorePrice(int unlockCount) const {
  if (StoreUnlockRandomMoney.empty()) return 0;
  int last = int(StoreUnlockRandomMoney.size()) - 1;
  return StoreUnlockRandomMoney[size_t(unlockCount < last ? (unlockCount < 0 ? 0 : unlockCount) : last)];
}

// For Level, the row "*,3,1,2" becomes {3, 1, 2}. Rows after the header count only if their first
// cell holds '*'.
template <typename T>
BetterList<T> ParseTable(std::string_view bytes, std::vector<ShortRow>* shortRows) {
  BetterList<T> out;
  ByteReader reader(bytes);
  const BetterList<std::string>* row = nullptr;
  // Rows before the header (the first whose first cell holds '*') are ignored, the header too.
  while ((row = reader.ReadCSV()))
    if (row->size > 0 && (*row)[0].find('*') != std::string::npos) break;
  if (!row) return out;
  while ((row = reader.ReadCSV())) {
    if (row->size == 0 || (*row)[0].empty() || (*row)[0].find('*') == std::string::npos) continue;
    BetterList<std::string> cells;
    // Dropping the marker makes column 0 the first data cell, the numbering that each Create and
    // kCells use.
    for (int i = 1; i < row->size; ++i) cells.Add((*row)[i]);
    // A short row is reported but still added: "*,7" read as Level records 1 cell of 3 and yields
    // {7, 0, 0}.
    if (shortRows && cells.size < T::kCells) shortRows->push_back({reader.rowLine(), cells.size, T::kCells});
    out.Add(T::Create(RowCells(cells)));
  }
  return out;
}

// Null means the asset is missing; a table without a header or data rows gives an empty list
// instead. Short rows are not collected on this path.
template <typename T>
std::optional<BetterList<T>> DataReader::LoadCSV(engine::Resources& resources, std::string_view fileName) {
  auto asset = resources.Load<engine::TextAsset>("Data/" + std::string(fileName));
  if (!asset) {
    engine::log::Warn("load data file error = ", fileName);
    return std::nullopt;
  }
  return ParseTable<T>(asset->bytes);
}

// The template bodies live in this source file, so other files can link only against the row
// classes instantiated here. A new row class needs its own line below.
#define LOCKUP_TABLE(T)                                                                   \
  template BetterList<T> ParseTable<T>(std::string_view, std::vector<ShortRow>*);        \
  template std::optional<BetterList<T>> DataReader::LoadCSV<T>(engine::Resources&, std::string_view);
LOCKUP_TABLE(Level)
LOCKUP_TABLE(Skin)
LOCKUP_TABLE(Reward_KeyBox)
LOCKUP_TABLE(Reward_LuckyBox)
LOCKUP_TABLE(Reward_Progress)
#undef LOCKUP_TABLE

}  // namespace lockup
