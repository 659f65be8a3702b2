#pragma once
// The executable's recording options and what they add to a run: --record FILE writes the run
// down, --replay FILE plays one back (checking it ends as recorded), and a window run without
// either keeps the last session in the save folder (recordings/last.json, the one before as
// recordings/previous.json).

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/recording.h"
#include "engine/core/setup.h"

namespace engine {

struct AppOptions;
struct GameDefinition;

struct RecordingOptions {
  std::filesystem::path record, replay, input;
  bool replayAnyway = false;
  bool watch = false;             // replay in a visible window at the recorded pace
  std::optional<uint64_t> until;  // stop the replay after this frame
};

// Takes the recording options out of args (the rest is the usual command line); an error text
// when they are malformed.
std::string TakeRecordingOptions(std::vector<std::string>& args, RecordingOptions& out);
std::string RecordingUsageText();

// The always-on session recording is cut at about this size; with the one before it the save
// folder never holds more than twice this.
constexpr size_t kSessionRecordingBytes = 192 * 1024;

// What a run does beside the game. The main loop calls Start after the engine is made (before
// the first scene loads), Frame for each frame (false: the run is over), and Finish at the end.
class RunDriver {
 public:
  virtual ~RunDriver() = default;
  virtual void Start(Engine& engine) { (void)engine; }
  virtual bool Frame(Engine& engine, double step) {
    engine.Frame(step);
    return true;
  }
  // True when the window's own mouse and keys must not reach the game (a replay).
  virtual bool ownsInput() const { return false; }
  virtual int Finish(Engine& engine, int exitCode) {
    (void)engine;
    return exitCode;
  }
};

struct PreparedRun {
  std::unique_ptr<RunDriver> driver;
  int exitCode = 0;  // non-zero: do not run, exit with this
};

// Fits the options and the setup to the recording options (a replay takes its seed, host, size,
// store and game options from the recording) and makes the driver.
PreparedRun PrepareRun(const GameDefinition& game, const RecordingOptions& rec, AppOptions& options, EngineSetup& setup,
                       bool window);

}  // namespace engine
