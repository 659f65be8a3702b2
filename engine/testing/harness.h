#pragma once
// The test harness: boots a game's content and scene headless in a fresh data folder, steps
// simulated time, finds objects by path, and reads the log and the store. Integration tests
// play the game through it as a person would.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/app.h"
#include "engine/core/log.h"
#include "engine/prefs/prefs.h"
#include "engine/testing/support.h"

namespace engine::testing {

struct HarnessOptions {
  std::vector<std::filesystem::path> contentRoots;  // empty: the game's default content
  std::string scene;                                // empty: the game's main scene
  uint64_t seed = 1;
  std::string host = "test";
  int screenWidth = 720;
  int screenHeight = 1280;
  std::filesystem::path dataDir;  // empty: a fresh temporary folder, removed afterwards
  bool echoLog = false;           // also print the log to standard error
  bool draw = true;               // draw on the null device; false: no drawing work, as in headless runs
};

struct LogLine {
  LogLevel level;
  std::string text;
};

class Harness {
 public:
  explicit Harness(const GameDefinition& game, HarnessOptions options = {});
  ~Harness();
  Harness(const Harness&) = delete;
  Harness& operator=(const Harness&) = delete;

  Engine& engine() { return *engine_; }
  Scene& scene() { return engine_->scene(); }
  Prefs& prefs() { return engine_->Get<Prefs>(); }
  const std::filesystem::path& dataDir() const { return dataDir_; }
  // False when the scene could not be loaded.
  bool booted() const { return booted_; }

  // Simulated time, in frames of 1/60 s.
  void Step(int frames = 1);
  void Advance(double seconds);
  // Steps until cond holds or the timeout passes; true when it held.
  bool RunUntil(const std::function<bool()>& cond, double timeoutSeconds = 10);
  double time() const { return engine_->clock().time(); }

  // An active object by scene path ("Canvas/Main/Play") or by name.
  SceneObject* Find(std::string_view path) const;
  template <typename T>
  T* FindComponent(std::string_view path) const {
    SceneObject* o = Find(path);
    return o ? o->GetComponent<T>() : nullptr;
  }

  // A player's steps: tap the widget at a scene path through the real event system (false when
  // it is not on screen), and wait for an object to be shown or hidden.
  bool Press(std::string_view path);
  bool WaitUntilShown(std::string_view path, double timeoutSeconds = 10);
  bool WaitUntilHidden(std::string_view path, double timeoutSeconds = 10);

  const std::vector<LogLine>& log() const { return log_; }
  bool LogContains(std::string_view text, LogLevel atLeast = LogLevel::Info) const;
  void ClearLog() { log_.clear(); }

  // Ends this run and starts the game again on the same data folder: a second launch.
  void Relaunch();

 private:
  void Boot();

  GameDefinition game_;
  HarnessOptions options_;
  std::filesystem::path dataDir_;
  std::unique_ptr<TempDir> tempData_;
  std::unique_ptr<Engine> engine_;
  std::vector<LogLine> log_;
  int sink_ = 0;
  bool booted_ = false;
};

}  // namespace engine::testing
