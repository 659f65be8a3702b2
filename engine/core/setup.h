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
  int screenWidth = 720;
  int screenHeight = 1280;
  std::string host = "none";  // "none", "desktop" or "test"
};

}  // namespace engine
