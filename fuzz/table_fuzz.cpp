// Fuzz target: the data-table reader on any bytes, for every row class, and the row rules the
// game and the validator apply to what it read.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "game/base/data_tables.h"

using namespace lockup;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<ShortRow> shortRows;
  ParseTable<Level>(bytes, &shortRows);
  std::vector<int> skinIds;
  for (const Skin& s : ParseTable<Skin>(bytes, &shortRows)) skinIds.push_back(s.id);
  for (const Reward_KeyBox& r : ParseTable<Reward_KeyBox>(bytes, &shortRows)) RowProblem(r, skinIds);
  for (const Reward_LuckyBox& r : ParseTable<Reward_LuckyBox>(bytes, &shortRows)) RowProblem(r);
  for (const Reward_Progress& r : ParseTable<Reward_Progress>(bytes, &shortRows)) RowProblem(r);
  return 0;
}
