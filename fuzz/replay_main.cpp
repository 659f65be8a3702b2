// Runs a fuzz target without libFuzzer (compilers without it): every seed file once, then a fixed
// number of seeded mutations of each (bytes flipped, cut, repeated), so that the suite still
// feeds the target malformed input on every build.
//
//   lockup_fuzz_tables_replay [-mutations=N] FILE_OR_FOLDER...

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

void Run(const std::string& bytes) { LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()); }

std::string Mutate(std::string s, std::mt19937& rng) {
  if (s.empty()) return std::string(1, char(rng()));
  auto at = [&] { return size_t(rng() % s.size()); };
  switch (rng() % 5) {
    case 0: s[at()] = char(rng()); break;                                   // one byte changed
    case 1: s.resize(at()); break;                                          // cut short
    case 2: { size_t a = at(); s.insert(a, s.substr(a, rng() % 64)); break; }  // a piece repeated
    case 3: s.erase(at(), rng() % 16); break;                               // a piece dropped
    default: { const char* tokens[] = {"[", "{", "\"", ",", "1e400", "-", "*", "\n", "null", "5"};
               s.insert(at(), tokens[rng() % std::size(tokens)]); }
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  int mutations = 100;
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("-mutations=", 0) == 0) {
      mutations = std::atoi(a.c_str() + 11);
      continue;
    }
    if (std::filesystem::is_directory(a)) {
      for (auto& f : std::filesystem::recursive_directory_iterator(a))
        if (f.is_regular_file()) files.push_back(f.path());
    } else {
      files.push_back(a);
    }
  }
  std::sort(files.begin(), files.end());
  std::mt19937 rng(19);
  for (const auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    std::string seed((std::istreambuf_iterator<char>(in)), {});
    Run(seed);
    std::string s = seed;
    for (int m = 0; m < mutations; ++m) {
      s = m % 8 == 0 ? seed : s;  // mutations pile up, starting over from the seed now and then
      s = Mutate(s, rng);
      Run(s);
    }
  }
  std::printf("%zu seeds, %d mutations each: no crash\n", files.size(), mutations);
  return files.empty() ? 1 : 0;
}
