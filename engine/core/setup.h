#pragma once
// How an engine is put together: content, save folder, seed, headless or windowed, host.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

struct EngineSetup {
  std::vector<std::filesystem::path> contentRoots;
  std::filesystem::path dataDir;  // empty: the store lives in memory only
  uint64_t seed = 1;
  bool headless = true;
  // A headless engine draws on the null device (for tests of drawing) unless this is false:
  // then it does no drawing work at all (runs that only simulate).
  bool drawHeadless = true;
  int screenWidth = 720;
  int screenHeight = 1280;
  std::string host = "none";  // "none", "desktop" or "test"
};

}  // namespace engine
