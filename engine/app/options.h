#pragma once
// The command line of the game executable.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct AppOptions {
  bool headless = false;
  std::optional<double> seconds;  // stop after this much game time
  std::optional<long> frames;     // or after this many frames
  uint64_t seed = 1;
  std::filesystem::path dataDir;
  std::filesystem::path contentDir;
  bool validate = false;
  std::filesystem::path screenshot;
  double screenshotAt = 0;
  int width = 720;
  int height = 1280;
  std::string host;  // empty: "desktop" in a window, "none" headless
  std::string scene;  // empty: the game's main scene
  bool simulatedTime = false;  // a window's run steps simulated time, as fast as frames draw
  bool help = false;
  // Options the engine does not know, left for the game (e.g. --autoplay N).
  std::vector<std::string> extra;
};

struct ParsedOptions {
  AppOptions options;
  std::string error;  // non-empty when the command line is wrong
};

// Game-specific options a game accepts, for validation and the help text.
struct ExtraOption {
  std::string name;       // "--autoplay"
  std::string argument;   // "N", or empty for a switch
  std::string help;
  bool headless = false;  // given, the run is headless
  std::string host;       // given, the run uses this host unless --host names one
  // Why the argument is refused (empty when it is fine); the command line is refused with it.
  std::function<std::string(const std::string&)> check;
  bool simulatedTime = false;  // given, a window's run steps simulated time as fast as it draws
};

ParsedOptions ParseCommandLine(const std::vector<std::string>& args, const std::vector<ExtraOption>& extra = {});
std::string UsageText(const std::string& program, const std::vector<ExtraOption>& extra = {});

}  // namespace engine
