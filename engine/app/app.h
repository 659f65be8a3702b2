#pragma once
// The application: what a game gives the engine, how an engine is assembled from the modules,
// and the executable's main loop (headless or in a window).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/options.h"
#include "engine/app/recording.h"
#include "engine/core/engine.h"
#include "engine/core/setup.h"

namespace engine {

struct GameDefinition {
  std::string title = "Game";
  std::string dataFolderName = "game";  // under the player's data folder
  std::string mainScene = "Main";
  // Registers the game's component types, subsystems and validator rules.
  std::function<void(Engine&, const EngineSetup&)> install;
  // Options of the game's own, handed back through AppOptions::extra.
  std::vector<ExtraOption> options;
  // Runs once after the main scene is loaded (e.g. a bot that plays), with the extra options.
  std::function<void(Engine&, const AppOptions&)> afterStart;
  // Recordings: the version they are made by, the options whose player is a bot (a replay
  // leaves them out: the recording holds what the bot did) and the root objects those add, and
  // the game's own facts about its state (part of every checksum, printed at a replay's end).
  std::string version = "0";
  std::vector<std::string> botOptions, botObjects;
  DescribeState describeState;
};

// The content folders used when none is given: the installed content beside the executable when
// there is one, else the source content, then the generated art.
std::vector<std::filesystem::path> DefaultContentRoots();
std::vector<std::filesystem::path> ContentRootsFor(const std::filesystem::path& contentDir);

// An engine with content, the store and every module installed, then the game's own parts.
std::unique_ptr<Engine> CreateEngine(const EngineSetup& setup, const GameDefinition& game);

// The executable's main: parses the command line and runs the game; returns the exit code.
int RunApp(const GameDefinition& game, int argc, char** argv);

// Frames of simulated time in headless runs and screenshots.
constexpr double kSimulatedFrame = 1.0 / 60.0;

}  // namespace engine
