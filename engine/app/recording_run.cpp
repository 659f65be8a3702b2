/*
 * Turns the recording options of the command line into the driver that runs the game: a plain one,
 * one that writes the run down, or one that plays a recording back. TakeRecordingOptions first
 * lifts its own options out of the argument list; PrepareRun then picks the driver and, for a
 * replay, rewrites the run's options and setup, so the engine has to be made from them afterwards.
 * From there the driver's Start makes a Recorder or Replayer, Frame sends each step through it,
 * and Finish saves or compares and settles the exit code. Both drivers hold a reference to the
 * GameDefinition, which must outlive them.
 */
#include "engine/app/recording_run.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>

#include "engine/app/app.h"
#include "engine/app/options.h"
#include "engine/core/log.h"

namespace engine {

namespace fs = std::filesystem;
using nlohmann::json;

// Returns an empty string on success, otherwise the message for the first mistake found. The
// argument list is replaced at the very end, so an error leaves it as it was, though `out` may be
// partly filled by then. {"--record", "a.json", "--mute"} sets out.record to "a.json" and leaves
// {"--mute"}.
std::string TakeRecordingOptions(std::vector<std::string>& args, RecordingOptions& out) {
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i on to the value, so the loop does not read it again as an option. A missing or empty
    // value gives null; `a` still names the option, as it was bound before i moved.
    auto value = [&]() -> const std::string* { return i + 1 < args.size() && !args[i + 1].empty() ? &args[++i] : nullptr; };
    if (a == "--record" || a == "--replay" || a == "--input") {
      const std::string* v = value();
      if (!v) return a + " needs a file name";
      (a == "--record" ? out.record : a == "--replay" ? out.replay : out.input) = *v;
    } else if (a == "--until") {
      const std::string* v = value();
      uint64_t frame = 0;
      // The whole text must be digits: "12x" stops from_chars early and "-1" stops it at once. A
      // number too big for 64 bits leaves frame at 0, so it is refused together with a plain 0.
      if (!v || std::from_chars(v->data(), v->data() + v->size(), frame).ptr != v->data() + v->size() || frame == 0)
        return "--until needs a frame number (1 or more)";
      out.until = frame;
    } else if (a == "--replay-anyway") {
      out.replayAnyway = true;
    } else if (a == "--watch") {
      out.watch = true;
    } else {
      rest.push_back(a);
    }
  }
  // Checked after the loop, so the options may come in whatever order.
  if (out.replay.empty() && (out.replayAnyway || out.until || out.watch))
    return "--replay-anyway, --until and --watch go with --replay FILE";
  if (!out.input.empty() && out.record.empty()) return "--input goes with --record FILE";
  if (!out.input.empty() && !out.replay.empty()) return "--input and --replay both give the input; choose one";
  args = std::move(rest);
  return {};
}

std::string RecordingUsageText() {
  return "  --record FILE         write the run down (start, inputs, checksums) as FILE\n"
         "  --input SCRIPT        with --record: play the timed pointer actions of SCRIPT\n"
         "  --replay FILE         play a recording back headless and check it ends as recorded\n"
         "  --replay-anyway       ... even when it comes from another version or other content\n"
         "  --until FRAME         ... stop after FRAME, write a screenshot and the scene as JSON\n"
         "  --watch               ... in a window, at the recorded pace\n";
}

namespace {

// Timed pointer actions of a scripted player, in seconds of real time from the start:
// [{"at": 1.5, "tap": [360, 200]}, {"at": 3, "press": [x, y]}, {"at": 3.4, "move": [x, y]},
//  {"at": 4, "release": [x, y]}, {"at": 5, "drag": [[x0, y0], [x1, y1]], "seconds": 0.4}]
// A tap holds for a tenth of a second; a drag moves once a frame.
class InputScript {
 public:
  // A file that cannot be opened gives null and broken JSON gives a discarded value; neither is an
  // array, so both end in the same error. Actions added before a bad one stay in the list, so a
  // script that failed to load is to be dropped, as PrepareRun does.
  bool Load(const fs::path& file, std::string& error) {
    std::ifstream in(file);
    json j = in ? json::parse(in, nullptr, false) : json();
    if (!j.is_array()) return error = file.string() + ": not a JSON list of actions", false;
    auto point = [](const json& p, Vec2& out) {
      if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) return false;
      out = Vec2(p[0].get<float>(), p[1].get<float>());
      return true;
    };
    for (const json& a : j) {
      if (!a.is_object() || !a.value("at", json()).is_number()) return error = file.string() + ": an action without \"at\": " + a.dump(), false;
      const double at = a["at"].get<double>();
      Vec2 p, q;
      // The first key that fits wins, in the order tap, press, move, release, drag. A key with a
      // malformed point falls through the other tests to the error at the end.
      if (a.contains("tap") && point(a["tap"], p)) {
        Add(at, PointerPhase::Down, p);
        Add(at + 0.1, PointerPhase::Up, p);
      } else if (a.contains("press") && point(a["press"], p)) {
        Add(at, PointerPhase::Down, p);
      } else if (a.contains("move") && point(a["move"], p)) {
        Add(at, PointerPhase::Move, p);
      } else if (a.contains("release") && point(a["release"], p)) {
        Add(at, PointerPhase::Up, p);
      } else if (a.contains("drag") && a["drag"].is_array() && a["drag"].size() == 2 && point(a["drag"][0], p) &&
                 point(a["drag"][1], q)) {
        // The moves lie a sixtieth of a second apart, strictly before the end. With 0.04 seconds
        // they come at 0.0167 and 0.0333, about 42% and 83% of the way; the point q itself and the
        // release follow at 0.04.
        const double seconds = std::max(a.value("seconds", 0.3), 1.0 / 60.0);
        Add(at, PointerPhase::Down, p);
        for (double t = 1.0 / 60.0; t < seconds; t += 1.0 / 60.0) Add(at + t, PointerPhase::Move, p + (q - p) * float(t / seconds));
        // The loop stops short of q, so this move brings the pointer exactly there before it is
        // released.
        Add(at + seconds, PointerPhase::Move, q);
        Add(at + seconds, PointerPhase::Up, q);
      } else {
        return error = file.string() + ": an action is not a tap, press, move, release or drag: " + a.dump(), false;
      }
    }
    // Queue walks the list with one cursor and needs it in order of time, which the script need
    // not keep. The sort must be stable: a drag's last move and its release share one time and
    // would otherwise be free to swap.
    std::stable_sort(actions_.begin(), actions_.end(), [](const Action& a, const Action& b) { return a.at < b.at; });
    return true;
  }
  // Queues what is due by the time the next frame of `step` begins.
  void Queue(Engine& engine, double step) {
    // The clock still shows the time before this frame, so the step is added. At 1.48 with a step
    // of 0.02, an action at 1.5 is due now; the tiny margin keeps rounding from putting it off by
    // a frame.
    const double now = engine.clock().realTime() + step + 1e-9;
    Input& input = engine.Get<Input>();
    for (; next_ < actions_.size() && actions_[next_].at <= now; ++next_) input.Push(actions_[next_].event);
  }

 private:
  struct Action {
    double at;
    PointerEvent event;
  };
  void Add(double at, PointerPhase phase, Vec2 p) { actions_.push_back({at, {phase, 0, p}}); }
  std::vector<Action> actions_;
  size_t next_ = 0;
};

// Gives null for no folder, no file, broken JSON or anything but an object, so a discarded parse
// result never gets into the header.
json ReadHostFile(const fs::path& dataDir) {
  if (dataDir.empty()) return nullptr;
  std::ifstream in(dataDir / "host.json");
  if (!in) return nullptr;
  json j = json::parse(in, nullptr, false);
  return j.is_object() ? j : json();
}

// {{"level", "14"}, {"coins", "3"}} becomes "level 14, coins 3"; no facts give an empty string.
std::string FactsText(const StateFacts& facts) {
  std::string out;
  for (const auto& [name, value] : facts) out += (out.empty() ? "" : ", ") + name + " " + value;
  return out;
}

// --record FILE, and the session recording a window keeps.
class RecordDriver : public RunDriver {
 public:
  // The start is taken down here rather than in Start, so host.json and the environment are read
  // as they are before the run begins.
  RecordDriver(const GameDefinition& game, const AppOptions& o, const EngineSetup& setup, fs::path file, bool window,
               bool session)
      : game_(game), setup_(setup), file_(std::move(file)), window_(window), session_(session) {
    header_.version = game.version;
    header_.seed = setup.seed;
    header_.host = setup.host;
    header_.hostFile = ReadHostFile(setup.dataDir);
    header_.hostEnv = HostEnvironment();
    header_.options = o.extra;
    // A session recording hashes the content when it is first saved, not at start-up.
    if (!session_) header_.contentHash = ContentHash(setup.contentRoots);
  }
  InputScript script;
  bool scripted = false;

  void Start(Engine& engine) override {
    // Keeps the session before this one as previous.json, replacing an older one. Errors go into
    // ec and are passed over, so trouble with these files does not keep the game from starting.
    if (session_) {
      std::error_code ec;
      fs::create_directories(file_.parent_path(), ec);
      fs::path previous = file_.parent_path() / "previous.json";
      if (fs::exists(file_, ec)) fs::rename(file_, previous, ec);
    }
    recorder_ = std::make_unique<Recorder>(engine, header_, StateView{game_.describeState, game_.botObjects}, session_ ? kSessionRecordingBytes : 0);
  }
  bool Frame(Engine& engine, double step) override {
    // Rounded before anything uses it, so the script, the engine and the file all work with the
    // same step.
    if (window_) step = QuantizeStep(step);
    if (scripted) script.Queue(engine, step);
    recorder_->Frame(step);
    // A session is kept every half minute, and when the game loses focus (a phone may end it then).
    const bool lostFocus = focused_ && !engine.focused();
    focused_ = engine.focused();
    // lostFocus holds just for the frame in which the focus goes. Each save restarts the half
    // minute: after a save at 40 seconds because of lost focus, the next one is due at 70. Once
    // the recording is truncated it no longer grows, so these saves stop and Finish writes it a
    // last time.
    if (session_ && !recorder_->truncated() && (engine.clock().realTime() >= lastSave_ + 30 || lostFocus)) {
      Save(recorder_->Finish());
      lastSave_ = engine.clock().realTime();
    }
    return true;
  }
  int Finish(Engine&, int exitCode) override {
    // There is no recorder when Start was not reached, and then nothing to save.
    if (!recorder_) return exitCode;
    const Recording& r = recorder_->Finish();
    // A failed save makes a --record run exit with 1, since the file was its purpose; a session
    // recording is a by-product and leaves the exit code alone.
    if (!Save(r)) return session_ ? exitCode : 1;
    if (!session_) log::Info("Recorded ", r.steps.size(), " frames to ", file_.string());
    return exitCode;
  }

 private:
  bool Save(const Recording& r) {
    std::string error;
    bool ok;
    if (session_) {
      // Hashed once and kept in header_ for the later saves of the session.
      if (header_.contentHash.empty()) header_.contentHash = ContentHash(setup_.contentRoots);
      // The recorder was given its header while the hash was still empty and hands out its
      // recording as const, so the hash is put into a copy.
      Recording copy = r;
      copy.contentHash = header_.contentHash;
      ok = SaveRecording(file_, copy, error);
    } else {
      ok = SaveRecording(file_, r, error);
    }
    if (!ok) log::Error("Recording not saved: ", error);
    return ok;
  }

  const GameDefinition& game_;
  EngineSetup setup_;
  fs::path file_;
  bool window_, session_;
  Recording header_;
  std::unique_ptr<Recorder> recorder_;
  double lastSave_ = 0;
  bool focused_ = true;
};

class ReplayDriver : public RunDriver {
 public:
  ReplayDriver(const GameDefinition& game, Recording recording, RecordingOptions rec, fs::path dataDir,
               fs::path screenshot, std::string content, bool otherStart)
      : game_(game), recording_(std::move(recording)), rec_(std::move(rec)), dataDir_(std::move(dataDir)),
        screenshot_(std::move(screenshot)), content_(std::move(content)), otherStart_(otherStart) {}
  // Removes the folder with everything in it, so dataDir must be one made for this replay.
  ~ReplayDriver() override {
    std::error_code ec;
    fs::remove_all(dataDir_, ec);
  }

  void Start(Engine& engine) override { replayer_ = std::make_unique<Replayer>(engine, recording_, StateView{game_.describeState, game_.botObjects}); }
  bool ownsInput() const override { return true; }
  bool Frame(Engine&, double) override {
    // Returning false ends the run. With --until 5 the first five calls each play a frame and the
    // sixth returns false; a recording shorter than that ends at its own last frame.
    if (replayer_->done() || (rec_.until && replayer_->framesPlayed() >= *rec_.until)) return false;
    replayer_->Frame();
    return true;
  }
  int Finish(Engine& engine, int exitCode) override {
    if (!replayer_) return exitCode;
    const Recording& replayed = replayer_->Finish();
    std::printf("Replay of %s: %llu of %zu frames\n", rec_.replay.string().c_str(),
                static_cast<unsigned long long>(replayed.steps.size()), recording_.steps.size());
    std::printf("End state: %s%sstore %s\n", FactsText(replayed.end.facts).c_str(),
                replayed.end.facts.empty() ? "" : ", ", replayed.end.store.c_str());
    // A replay stopped on purpose has no end to hold against the recording's, so this branch
    // returns before the new recording and the comparison.
    if (rec_.until) {
      // The scene goes beside the screenshot under the same name: replay-300.png gives
      // replay-300.json.
      fs::path dump = screenshot_;
      dump.replace_extension(".json");
      std::ofstream out(dump, std::ios::trunc);
      out << DumpScene(engine).dump(1) << "\n";
      if (!out) {
        std::fprintf(stderr, "Could not write the scene dump %s\n", dump.string().c_str());
        return 1;
      }
      std::printf("Stopped after frame %llu: screenshot %s, scene %s\n",
                  static_cast<unsigned long long>(replayed.steps.size()), screenshot_.string().c_str(),
                  dump.string().c_str());
      std::fflush(stdout);
      return exitCode;
    }
    if (!rec_.record.empty()) {
      // Recorded again: the same inputs, and what this version makes of them.
      Recording again = replayed;
      // The replay carries the old recording's version and content; with the present ones, the new
      // file passes PrepareRun's check when this version replays it. It is saved before the
      // comparison, so a replay that went another way is kept too.
      again.version = game_.version;
      again.contentHash = content_;
      std::string error;
      if (!SaveRecording(rec_.record, again, error)) {
        std::fprintf(stderr, "Recording not saved: %s\n", error.c_str());
        return 1;
      }
      std::printf("Recorded again as %s\n", rec_.record.string().c_str());
    }
    auto divergence = Compare(recording_, replayed);
    if (!divergence) {
      std::printf("The replay ends as recorded.\n");
      std::fflush(stdout);
      return exitCode;
    }
    std::printf("The recording ends: %s%sstore %s\n", FactsText(recording_.end.facts).c_str(),
                recording_.end.facts.empty() ? "" : ", ", recording_.end.store.c_str());
    std::string where = "The replay went another way after frame " + std::to_string(divergence->matchedUpTo) +
                        " (the last checksum that agreed): " + divergence->what + ".";
    for (const RecordedEvent& e : recording_.events)
      if (e.frame > divergence->matchedUpTo && e.frame <= divergence->frame) {
        where += " The first input in between is at frame " + std::to_string(e.frame) + ".";
        break;
      }
    if (otherStart_)
      where += " The recording comes from another version or other content; if the change of behaviour is intended, "
               "record it again (README: Recordings).";
    std::printf("%s\n", where.c_str());
    std::fflush(stdout);
    // A difference turns 0 into 1 but does not hide an error code the run already had.
    return exitCode ? exitCode : 1;
  }

 private:
  const GameDefinition& game_;
  // The Replayer keeps a pointer to this, so it must not be moved or changed once Start has run.
  // It is declared before replayer_ and so is destroyed after it.
  Recording recording_;
  RecordingOptions rec_;
  fs::path dataDir_, screenshot_;
  std::string content_;
  bool otherStart_;
  std::unique_ptr<Replayer> replayer_;
};

}  // namespace

// On failure the result has no driver and an exit code: 2 when the script or recording cannot be
// used, 1 when the replay's folder cannot be prepared. On a successful replay, `o` and `setup`
// come back describing the recording's start instead of the command line's.
PreparedRun PrepareRun(const GameDefinition& game, const RecordingOptions& rec, AppOptions& o, EngineSetup& setup,
                       bool window) {
  PreparedRun run;
  // --record together with --replay does not come this way; ReplayDriver writes that file when the
  // replay is over.
  if (rec.replay.empty()) {
    if (!rec.record.empty()) {
      auto driver = std::make_unique<RecordDriver>(game, o, setup, rec.record, window, false);
      if (!rec.input.empty()) {
        std::string error;
        if (!driver->script.Load(rec.input, error)) {
          std::fprintf(stderr, "Cannot record: %s\n", error.c_str());
          run.exitCode = 2;
          return run;
        }
        driver->scripted = true;
      }
      run.driver = std::move(driver);
    } else if (window && o.screenshot.empty() && !setup.dataDir.empty()) {
      // A windowed run records itself unasked, provided it has a save folder to write to and is
      // not there to take a screenshot.
      run.driver = std::make_unique<RecordDriver>(game, o, setup, setup.dataDir / "recordings" / "last.json", true, true);
    } else {
      run.driver = std::make_unique<RunDriver>();
    }
    return run;
  }

  Recording recording;
  std::string error;
  if (!LoadRecording(rec.replay, recording, error)) {
    std::fprintf(stderr, "Cannot replay %s\n", error.c_str());
    run.exitCode = 2;
    return run;
  }
  const std::string content = ContentHash(setup.contentRoots);
  // A run can be counted on to repeat only with the same code and the same content, so a
  // difference in either one is enough to refuse.
  const bool otherStart = recording.version != game.version || recording.contentHash != content;
  if (otherStart) {
    std::string why = "the recording " + rec.replay.string() + " was made by version " + recording.version +
                      " with content " + recording.contentHash + "; this is version " + game.version +
                      " with content " + content;
    if (!rec.replayAnyway) {
      std::fprintf(stderr, "Cannot replay: %s (--replay-anyway plays it all the same)\n", why.c_str());
      run.exitCode = 2;
      return run;
    }
    log::Warn("Replaying anyway: ", why);
  }
  // The run starts as the recording did, in a save folder of its own: the player's is never touched.
  fs::path dataDir = fs::temp_directory_path() / ("lockup-replay-" + std::to_string(getpid()));
  std::error_code ec;
  // The process id keeps replays running side by side apart, but ids are reused, so a folder left
  // by an earlier process is cleared first.
  fs::remove_all(dataDir, ec);
  if (!PrepareReplayData(recording, dataDir, error)) {
    std::fprintf(stderr, "Cannot replay %s: %s\n", rec.replay.string().c_str(), error.c_str());
    run.exitCode = 1;
    return run;
  }
  // Seed, size and data folder stand in both structures and are set in both, so that they agree.
  o.seed = setup.seed = recording.seed;
  o.width = setup.screenWidth = recording.width;
  o.height = setup.screenHeight = recording.height;
  setup.host = recording.host;
  setup.dataDir = o.dataDir = dataDir;
  // The recording's length or --until ends a replay, through the driver's Frame, so limits from
  // the command line are dropped.
  o.frames.reset();
  o.seconds.reset();
  // The game's options, less those whose player is a bot: the recording holds what it did.
  o.extra.clear();
  // The recorded options are one flat list of names and values, so the game's option table has to
  // say which names are followed by a value. If "--autoplay" is a bot option with an argument,
  // {"--autoplay", "fast", "--level", "3"} skips the first two and keeps "--level" and "3". A name
  // the table does not know counts as having no value.
  for (size_t i = 0; i < recording.options.size(); ++i) {
    const std::string& name = recording.options[i];
    auto option = std::find_if(game.options.begin(), game.options.end(), [&](const ExtraOption& e) { return e.name == name; });
    const bool takesValue = option != game.options.end() && !option->argument.empty();
    if (std::find(game.botOptions.begin(), game.botOptions.end(), name) != game.botOptions.end()) {
      if (takesValue) ++i;
      continue;
    }
    o.extra.push_back(name);
    if (takesValue && i + 1 < recording.options.size()) o.extra.push_back(recording.options[++i]);
  }
  fs::path screenshot = o.screenshot;
  if (rec.until && screenshot.empty()) screenshot = o.screenshot = "replay-" + std::to_string(*rec.until) + ".png";
  if (rec.until) o.screenshotAt = 1e300;  // the driver says when
  // Needs no window unless someone watches or a picture is to be taken.
  setup.headless = !rec.watch && !rec.until && o.screenshot.empty();
  // The recording is moved away here, after the last line that reads it.
  run.driver = std::make_unique<ReplayDriver>(game, std::move(recording), rec, dataDir, screenshot, content,
                                              otherStart);
  return run;
}

}  // namespace engine
