// Start-up cost of the game's data: every table and the reward tuning asset, parsed from the files.
#include <benchmark/benchmark.h>

#include "engine/app/app.h"
#include "engine/content/resources.h"
#include "engine/content/template.h"
#include "game/base/data_tables.h"

namespace {

using namespace lockup;

void BM_LoadAllTablesAndTuning(benchmark::State& state) {
  engine::Engine e;
  engine::InstallContent(e, engine::DefaultContentRoots());
  auto& resources = e.Get<engine::Resources>();
  int rows = 0;
  for (auto _ : state) {
    resources.ClearCache();  // read the files each time, as a fresh start does
    rows = 0;
    rows += DataReader::LoadCSV<Level>(resources, "Level")->size;
    rows += DataReader::LoadCSV<Skin>(resources, "Skin")->size;
    rows += DataReader::LoadCSV<Reward_KeyBox>(resources, "Reward/Reward_KeyBox")->size;
    rows += DataReader::LoadCSV<Reward_LuckyBox>(resources, "Reward/Reward_LuckyBox")->size;
    rows += DataReader::LoadCSV<Reward_Progress>(resources, "Reward/Reward_Progress")->size;
    benchmark::DoNotOptimize(RewardConfig::Load(resources));
  }
  state.counters["rows"] = rows;
}
BENCHMARK(BM_LoadAllTablesAndTuning)->Unit(benchmark::kMicrosecond);

}  // namespace
