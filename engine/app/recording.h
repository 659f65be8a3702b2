#pragma once
// Recordings: a run of the game told by its start (version, content, seed, host, screen, the
// store's keys and values) and its timed inputs (every frame's step, every pointer and key event,
// focus and screen changes), with the host's callbacks and a checksum of the game's state once a
// second. Played back from the same start with the same inputs, a run repeats exactly; where it
// does not, the first checksum that differs says when it went another way. The file format is
// described in docs/ENGINE.md ("Recordings").

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/input.h"

namespace engine {

class Host;
class Prefs;
class SceneObject;

// What the game says about its state: named facts ("level" → "14"), part of every checksum and
// printed at the end of a replay.
using StateFacts = std::vector<std::pair<std::string, std::string>>;
using DescribeState = std::function<StateFacts(Engine&)>;

// What a checksum covers: every object but the roots named in botObjects (what a bot option adds
// to the scene is not the game's), the store, and the game's facts.
struct StateView {
  DescribeState describe;
  std::vector<std::string> botObjects;
};

struct RecordedEvent {
  enum class Kind { Pointer, Key, Focus, Screen };
  uint64_t frame = 0;  // the frame it is applied in (1 is the first)
  Kind kind = Kind::Pointer;
  PointerEvent pointer{PointerPhase::Down, 0, {0, 0}};
  Key key = Key::Back;
  bool focused = true;
  int width = 0, height = 0;
};

struct RecordedCallback {
  uint64_t frame = 0;
  std::string method, argument;
  bool operator==(const RecordedCallback&) const = default;
};

struct Checkpoint {
  uint64_t frame = 0;  // taken as the frame begins, after the frames before it ran
  std::string checksum;
};

struct RecordedEnd {
  uint64_t frames = 0;
  std::string state, store;  // checksums
  StateFacts facts;
};

struct Recording {
  static constexpr int kFormat = 1;
  std::string version;
  std::string contentHash;
  uint64_t seed = 1;
  std::string host;
  nlohmann::json hostFile;                                 // the save folder's host.json, or null
  std::vector<std::pair<std::string, std::string>> hostEnv;  // LOCKUP_HOST_* switches in force
  std::vector<std::string> options;                        // the game's own options of the run
  int width = 720, height = 1280;
  nlohmann::json store = nlohmann::json::object();  // key → int, float or string
  std::vector<double> steps;                        // each frame's time step, in order
  std::vector<RecordedEvent> events;
  std::vector<RecordedCallback> callbacks;
  std::vector<Checkpoint> checks;
  RecordedEnd end;
  bool truncated = false;  // the size limit stopped it before the run ended
};

nlohmann::json ToJson(const Recording& r);
// False with the reason when the JSON is not a recording of this format.
bool FromJson(const nlohmann::json& j, Recording& out, std::string& error);
// Written to a temporary file beside it and renamed, so a reader never sees half a recording.
bool SaveRecording(const std::filesystem::path& file, const Recording& r, std::string& error);
bool LoadRecording(const std::filesystem::path& file, Recording& out, std::string& error);

// Checksums (16 hex digits) of the store and of the game's state: every active object's name,
// local transform and number of components, in tree order (bot objects left out), the store
// and the game's facts.
std::string StoreChecksum(const Prefs& prefs);
// The state's checksum is taken by a StateHasher, which keeps its list of the active objects
// until the scene's shape changes, and the store's checksum until the store changes.
class StateHasher {
 public:
  std::string Checksum(Engine& engine, const StateView& view);

 private:
  uint64_t stamp_ = ~uint64_t(0);
  std::vector<const SceneObject*> active_;
  const Prefs* store_ = nullptr;
  uint64_t storeChanges_ = 0;
  std::string storeSum_;
};
nlohmann::json StoreSnapshot(const Prefs& prefs);
void RestoreStore(Prefs& prefs, const nlohmann::json& snapshot);

// One hash of every file under the content roots (paths and bytes).
std::string ContentHash(const std::vector<std::filesystem::path>& roots);

// A window's frame steps are kept to whole microseconds, so the file holds them exactly.
double QuantizeStep(double seconds);

// Watches an engine's run and writes it down. Made before the first frame, after the store and
// the host exist; `header` holds the start (version, content, seed, host, options).
class Recorder {
 public:
  // byteLimit > 0 stops recording (truncated) once the file would grow beyond about that size.
  Recorder(Engine& engine, Recording header, StateView view, size_t byteLimit = 0);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Runs one frame of the engine with this step, recording it.
  void Frame(double step);
  // The recording so far, its end state taken now (the end of the last frame run).
  const Recording& Finish();
  const Recording& recording() const { return recording_; }
  bool truncated() const { return recording_.truncated; }

 private:
  void BeginFrame();
  void TakeCallbacks(uint64_t frame);
  void Stop();

  Engine* engine_;
  Recording recording_;
  StateView view_;
  StateHasher hasher_;
  size_t byteLimit_, bytes_ = 0;
  Subscription begin_;
  const Screen* screen_ = nullptr;
  const Input* input_ = nullptr;
  const Host* host_ = nullptr;
  long lastSecond_ = -1;
  size_t callbacksSeen_ = 0;
  bool focused_ = true;
  int width_ = 0, height_ = 0;
  bool stopped_ = false;
};

// A recording's start without its frames.
Recording StartOf(const Recording& r);
// The LOCKUP_HOST_* switches of this process's environment, sorted.
std::vector<std::pair<std::string, std::string>> HostEnvironment();

// Where a replay went another way than its recording, or none.
struct Divergence {
  uint64_t frame = 0;       // the first checkpoint or callback that differs
  uint64_t matchedUpTo = 0;  // the last checkpoint before it that agreed (0: the start)
  std::string what;
};
std::optional<Divergence> Compare(const Recording& recorded, const Recording& replayed);

// Feeds a recording's inputs to an engine started as the recording says (ReplaySetup), frame by
// frame, while a Recorder watches the replay.
class Replayer {
 public:
  Replayer(Engine& engine, const Recording& recording, StateView view);
  bool done() const { return next_ >= source_->steps.size(); }
  uint64_t framesPlayed() const { return next_; }
  // Applies the next frame's events and runs it with its recorded step.
  void Frame();
  // The replay as recorded, with its end state.
  const Recording& Finish() { return recorder_.Finish(); }

 private:
  Engine* engine_;
  const Recording* source_;
  Recorder recorder_;
  size_t next_ = 0, nextEvent_ = 0;
};

// A replay's start: the store and host configuration the recording began with, in `dataDir`
// (a folder of the replay's own), and the LOCKUP_HOST_* environment it ran with.
bool PrepareReplayData(const Recording& r, const std::filesystem::path& dataDir, std::string& error);

// The scene tree (objects, transforms, components and their registered fields) as JSON.
nlohmann::json DumpScene(Engine& engine);

}  // namespace engine
