// Prefs write-through and cached-read cost on a real file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/prefs/prefs.h"

namespace {
namespace fs = std::filesystem;

// Times single writes, single reads and whole opens of a preferences store. Each benchmark
// declares its temporary directory before any store, so the store is released first and the
// directory deleted last. The read and open cases fill the store in an inner scope, which releases
// it before the timed part opens the same file again.
constexpr int kOps = 10000;

class TempDir {
 public:
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "prefs_bench-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable buffer. On failure path_ stays
    // empty and the destructor removes nothing.
    if (mkdtemp(tmpl.data())) path_ = tmpl;
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload reports a failed removal through ec instead of throwing from a
    // destructor.
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

std::vector<std::string> Keys() {
  std::vector<std::string> keys;
  for (int i = 0; i < kOps; ++i) keys.push_back("level." + std::to_string(i) + ".best");
  return keys;
}

// One committed SetInt per iteration, each to a new key, so the file grows to 10,000 rows.
void BM_PrefsSetIntFile(benchmark::State& state) {
  TempDir dir;
  auto prefs = engine::Prefs::Open(dir.path() / "prefs.db");
  if (!prefs) {
    state.SkipWithError("cannot open prefs");
    return;
  }
  const auto keys = Keys();
  size_t i = 0;
  for (auto _ : state) {
    prefs->SetInt(keys[i % keys.size()], int(i));
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
}
// The fixed count equals the number of keys: i runs from 0 to 9999, so the modulo never wraps and
// no key is written twice.
BENCHMARK(BM_PrefsSetIntFile)->Iterations(kOps)->Unit(benchmark::kMicrosecond);

// One GetInt per iteration from a file store holding 10,000 keys.
void BM_PrefsGetIntFile(benchmark::State& state) {
  TempDir dir;
  const auto keys = Keys();
  {
    auto prefs = engine::Prefs::Open(dir.path() / "prefs.db");
    if (!prefs) {
      state.SkipWithError("cannot open prefs");
      return;
    }
    for (size_t k = 0; k < keys.size(); ++k) prefs->SetInt(keys[k], int(k));
  }
  auto prefs = engine::Prefs::Open(dir.path() / "prefs.db");
  size_t i = 0;
  long sum = 0;
  for (auto _ : state) {
    sum += prefs->GetInt(keys[i % keys.size()], -1);
    ++i;
  }
  // Using the sum keeps the compiler from dropping the reads.
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PrefsGetIntFile)->Iterations(kOps)->Unit(benchmark::kNanosecond);

// Opening (integrity check and cache load) a store of 10,000 keys.
void BM_PrefsOpen10k(benchmark::State& state) {
  TempDir dir;
  const fs::path file = dir.path() / "prefs.db";
  {
    auto prefs = engine::Prefs::Open(file);
    if (!prefs) {
      state.SkipWithError("cannot open prefs");
      return;
    }
    const auto keys = Keys();
    for (size_t k = 0; k < keys.size(); ++k) prefs->SetInt(keys[k], int(k));
  }
  for (auto _ : state) {
    // The handle dies at the end of each iteration, so releasing the store is timed too.
    auto prefs = engine::Prefs::Open(file);
    benchmark::DoNotOptimize(prefs.get());
  }
}
BENCHMARK(BM_PrefsOpen10k)->Unit(benchmark::kMillisecond);

// Opening a player's save as the game starts: about the 30 keys a save holds after some play.
void BM_PrefsOpenPlayerSave(benchmark::State& state) {
  TempDir dir;
  const fs::path file = dir.path() / "prefs.db";
  {
    auto prefs = engine::Prefs::Open(file);
    if (!prefs) {
      state.SkipWithError("cannot open prefs");
      return;
    }
    for (int k = 0; k < 30; ++k) prefs->SetString("key." + std::to_string(k), std::string(24, char('a' + k % 26)));
  }
  for (auto _ : state) {
    auto prefs = engine::Prefs::Open(file);
    benchmark::DoNotOptimize(prefs.get());
  }
}
BENCHMARK(BM_PrefsOpenPlayerSave)->Unit(benchmark::kMicrosecond);

}  // namespace
