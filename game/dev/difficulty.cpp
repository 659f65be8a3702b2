/*
 * Measures how hard each level is by letting bots play it in child processes of this same
 * executable. In the parent, FromCommandLine adds a DifficultyRun component, whose update calls
 * Play, prints what Format makes of the result and asks the engine to quit. Play spreads the runs
 * over worker threads, and each worker starts a child and waits for it. The child takes the
 * `--difficulty-play` branch into StartPlay, which prints a single outcome line. That line, read
 * back from the child's output file, and the exit status are what the parent learns of a play.
 */
#include "game/dev/difficulty.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "engine/app/options.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/log.h"
#include "game/dev/autoplay.h"
#include "game/dev/level_launch.h"
#include "game/flow/global.h"
#include "game/flow/mini_game_kind.h"
#include "game/minigames/person_reaction.h"

extern char** environ;

namespace lockup {

namespace fs = std::filesystem;

namespace {

// Written by StartPlay in the child and searched for by ReadOutcome in the parent, so both sides
// of the line format have to change together.
constexpr const char* kOutcome = "difficulty: ";

// Holds indexes, not pointers: `row` into the result's rows, which still grow while jobs are
// queued, and `skill` into BotSkill::Ranked().
struct Job {
  size_t row = 0, skill = 0;
  int seed = 0;
};

// What one play's run printed: won or lost with its seconds; none when it gave no outcome.
struct Outcome {
  bool known = false, won = false;
  double seconds = 0;
};

// Takes the first line that parses: "difficulty: won 12.34" gives a win of 12.34 seconds. Other
// output is skipped, and a file that can't be opened yields an unknown outcome.
Outcome ReadOutcome(const fs::path& out) {
  std::ifstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(kOutcome, 0) != 0) continue;
    std::istringstream words(line.substr(std::string(kOutcome).size()));
    std::string word;
    Outcome o;
    if (words >> word >> o.seconds && (word == "won" || word == "lost")) {
      o.known = true;
      o.won = word == "won";
      return o;
    }
  }
  return {};
}

// Gives an empty string when the file is missing or has no text; Play uses it to add the child's
// last error to a failure.
std::string LastLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line, last;
  while (std::getline(in, line))
    if (!line.empty()) last = line;
  return last;
}

// Runs the game with the arguments, its output and errors into files; its exit status.
int RunChild(const fs::path& executable, const std::vector<std::string>& args, const fs::path& out, const fs::path& err) {
  // The pointers borrow from `executable` and `args`, which outlive the spawn. The list must end
  // in a null pointer.
  std::vector<char*> argv{const_cast<char*>(executable.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t pid = 0;
  // posix_spawn returns its error number instead of setting errno. The path is used as given,
  // without a PATH search.
  const int spawned = posix_spawn(&pid, executable.c_str(), &files, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0) return -1;
  int status = 0;
  // A signal can interrupt the wait, so EINTR means wait again.
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  // Follows the shell's convention: a child killed by signal 9 gives 137, so a crash can't look
  // like exit status 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// Takes a rate from 0 to 1 and rounds to the nearest whole number: 0.667 becomes 66.7 + 0.5, cut
// to "67 %".
std::string Percent(double rate) {
  char text[16];
  std::snprintf(text, sizeof text, "%d %%", int(rate * 100 + 0.5));
  return text;
}

}  // namespace

// Lists every row and queues its plays, runs the queue on threads, then cleans up. It blocks until
// the last child has ended.
DifficultyReport::Result DifficultyReport::Play(const Setup& setup) {
  Result result;
  result.table = Global::LevelTableName();
  const auto started = std::chrono::steady_clock::now();
  const std::vector<BotSkill>& skills = BotSkill::Ranked();
  std::vector<Job> jobs;
  if (Global* global = Global::Instance()) {
    for (const Level& level : global->levelList) {
      DifficultyRow row;
      row.level = level.id;
      row.type = level.type;
      row.typeId = level.typeid_;
      const MiniGameKind* kind = MiniGameKinds::Find(level.type);
      row.kind = MiniGameKinds::NameOf(level.type);
      row.hasBot = kind && kind->bot;
      row.skills.resize(skills.size());
      // A job's row index is the size of `rows` before this row is added, so queueing must come
      // before the push_back below. A row without a bot stays in the report but queues nothing.
      if (row.hasBot)
        for (size_t s = 0; s < skills.size(); ++s)
          for (int seed = 1; seed <= kSeeds; ++seed) jobs.push_back({result.rows.size(), s, seed});
      result.rows.push_back(std::move(row));
    }
  }

  // The plays' save folders and output, removed at the end.
  std::string pattern = (fs::temp_directory_path() / "lockup-difficulty-XXXXXX").string();
  // mkdtemp replaces the X's in place, so `pattern` holds the real folder name afterwards.
  if (!mkdtemp(pattern.data())) {
    result.failures.push_back("no scratch folder in " + fs::temp_directory_path().string());
    return result;
  }
  const fs::path scratch = pattern;
  std::atomic<size_t> next{0};
  std::mutex lock;
  // Each worker claims the next index atomically until the queue is empty. The rows are no longer
  // resized here, so references into them stay valid.
  auto work = [&] {
    for (size_t i; (i = next++) < jobs.size();) {
      const Job& job = jobs[i];
      DifficultyRow& row = result.rows[job.row];
      // One folder per job index keeps plays running side by side from sharing saves or output
      // files.
      const fs::path dir = scratch / std::to_string(i);
      fs::create_directories(dir);
      std::vector<std::string> args = {"--headless", "--seconds", "600", "--seed", std::to_string(job.seed),
                                       "--data-dir", dir.string(), "--difficulty-play",
                                       std::to_string(row.type) + "_" + std::to_string(row.typeId), "--skill",
                                       skills[job.skill].name};
      if (!setup.contentDir.empty()) args.insert(args.begin(), {"--content", setup.contentDir.string()});
      const int status = RunChild(setup.executable, args, dir / "out.txt", dir / "err.txt");
      const Outcome outcome = ReadOutcome(dir / "out.txt");
      // Locked only once the child has ended: the plays overlap, while the tallies and the failure
      // list change one at a time.
      std::lock_guard<std::mutex> guard(lock);
      DifficultyRow::BySkill& by = row.skills[job.skill];
      // An outcome with a non-zero exit and a zero exit without an outcome both count as failed.
      // Neither enters `played`, so failures don't shift the win rate.
      if (status != 0 || !outcome.known) {
        ++by.failed;
        std::string command = setup.executable.string();
        for (const std::string& a : args) command += " " + a;
        result.failures.push_back(command + ": exit " + std::to_string(status) +
                                  (outcome.known ? "" : ", no outcome") + "; " + LastLine(dir / "err.txt"));
        continue;
      }
      ++by.played;
      if (outcome.won) {
        ++by.won;
        by.secondsToWin += outcome.seconds;
      }
    }
  };
  std::vector<std::thread> workers;
  // At least one worker runs, even for a job count of 0. The threads use this function's locals by
  // reference, so they must be joined before it returns.
  for (int j = 0; j < std::max(1, setup.jobs); ++j) workers.emplace_back(work);
  for (std::thread& t : workers) t.join();
  std::error_code ignored;
  // The error_code overload doesn't throw on a failed removal, which would lose the finished
  // result.
  fs::remove_all(scratch, ignored);
  result.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return result;
}

// Builds a Markdown table with three fixed columns, then one win rate and one mean time per skill.
std::string DifficultyReport::Format(const Result& result) {
  const std::vector<BotSkill>& skills = BotSkill::Ranked();
  std::string out = "| level | kind | variant |";
  std::string rule = "|---|---|---|";
  for (const BotSkill& s : skills) out += " " + s.name + " |", rule += "---|";
  for (const BotSkill& s : skills) out += " " + s.name + " s to win |", rule += "---|";
  out += "\n" + rule + "\n";
  for (const DifficultyRow& row : result.rows) {
    out += "| " + std::to_string(row.level) + " | " + row.kind + " | " + std::to_string(row.type) + "_" +
           std::to_string(row.typeId) + " |";
    if (!row.hasBot) {
      out += " no bot |";
      // "no bot" fills the first skill cell, so counting starts at 1: with three skills, five
      // empty cells complete the six.
      for (size_t i = 1; i < 2 * skills.size(); ++i) out += " |";
      out += "\n";
      continue;
    }
    // A dash means that no play gave an outcome, unlike "0 %", where plays were lost.
    for (const auto& by : row.skills) out += " " + (by.played ? Percent(by.WinRate()) : std::string("-")) + " |";
    for (const auto& by : row.skills) {
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%.1f", by.MeanSecondsToWin());
      out += " " + (by.won ? std::string(seconds) : std::string("-")) + " |";
    }
    out += "\n";
  }
  return out;
}

// The level is launched first, so a bad name returns its error before a driver is added.
bool DifficultyReport::StartPlay(engine::Engine& engine, const std::string& level, std::string& error) {
  if (!LevelLaunch::Start(engine, level, error)) return false;
  Autoplay& autoplay = Autoplay::Start(engine, 1);
  autoplay.print = nullptr;
  autoplay.onFirstResult = [](bool won, double seconds) {
    std::printf("%s%s %.2f\n", kOutcome, won ? "won" : "lost", seconds);
    // Output redirected to a file is buffered, so the flush puts the line there at once.
    std::fflush(stdout);
  };
  return true;
}

namespace {
// Runs the report once the level flow has loaded its table.
class DifficultyRun : public engine::Component {
  LOCKUP_COMPONENT(DifficultyRun)

 public:
  DifficultyReport::Setup setup;

 protected:
  void Update() override;
};
}  // namespace

bool DifficultyReport::FromCommandLine(engine::Engine& engine, const engine::AppOptions& options) {
  const std::vector<std::string>& extra = options.extra;
  // Nothing when the option is absent, an empty string when it comes last, otherwise the next
  // argument, even if that is an option too. For `--difficulty --jobs 4` the value is "--jobs",
  // which does no harm as only its presence is tested.
  auto valueOf = [&](const char* name) -> std::optional<std::string> {
    auto it = std::find(extra.begin(), extra.end(), name);
    if (it == extra.end()) return std::nullopt;
    return it + 1 != extra.end() ? *(it + 1) : std::string();
  };
  auto fail = [&](const std::string& why) {
    engine::log::Error(why);
    engine.RequestQuit(2);
    return false;
  };
  if (auto name = valueOf("--skill")) {
    auto skill = BotSkill::Named(*name);
    if (!skill) return fail("--skill: unknown skill '" + *name + "' (novice, casual, expert or person)");
    BotSkill::Set(engine, *skill);
  }
  if (auto level = valueOf("--difficulty-play")) {
    std::string error;
    if (!StartPlay(engine, *level, error)) return fail(error);
    return true;
  }
  if (!valueOf("--difficulty")) return true;
  Setup setup;
  std::error_code ec;
  // On Linux this link names the running binary, however it was started.
  setup.executable = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fail("--difficulty: cannot find this executable to run the plays (" + ec.message() + ")");
  setup.contentDir = options.contentDir.empty() ? fs::path() : fs::absolute(options.contentDir);
  // hardware_concurrency may return 0 when the count is unknown.
  setup.jobs = int(std::max(1u, std::thread::hardware_concurrency()));
  if (auto jobs = valueOf("--jobs")) {
    // atoi gives 0 for text that isn't a number and for a missing value, so the check below
    // catches both.
    setup.jobs = std::atoi(jobs->c_str());
    if (setup.jobs <= 0) return fail("--jobs needs a number of plays at once above 0");
  }
  // The level flow loads its table as the scene starts; the report follows on the first frame.
  engine.scene().CreateObject("Difficulty").AddComponent<DifficultyRun>()->setup = setup;
  return false;
}

// Disables itself first so that the report runs once. Exit status 2 means no table, 1 that some
// play gave no outcome, 0 that none failed.
void DifficultyRun::Update() {
  SetEnabled(false);
  if (!Global::Instance() || Global::Instance()->levelList.size == 0) {
    engine::log::Error("--difficulty: no level table is loaded (see the log)");
    engine().RequestQuit(2);
    return;
  }
  const DifficultyReport::Result result = DifficultyReport::Play(setup);
  using Report = DifficultyReport;
  std::printf("Difficulty of Data/%s: %d seeds a skill\n\n%s\n", result.table.c_str(), Report::kSeeds,
              Report::Format(result).c_str());
  size_t plays = 0;
  for (const DifficultyRow& row : result.rows)
    for (const auto& by : row.skills) plays += size_t(by.played + by.failed);
  std::printf("difficulty: %zu rows, %zu plays in %.1f s on %d jobs\n", result.rows.size(), plays, result.wallSeconds,
              setup.jobs);
  for (const std::string& f : result.failures) std::printf("difficulty: no outcome: %s\n", f.c_str());
  std::fflush(stdout);
  engine().RequestQuit(result.failures.empty() ? 0 : 1);
}

}  // namespace lockup
