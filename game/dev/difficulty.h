#pragma once
// `lockup --difficulty`: the tuning tool. Every row of the active level table is played by its
// kind's bot at each skill (novice, casual, expert), `kSeeds` seeds each, and the report gives the
// win rate per skill and the mean time to win. Each play is a run of its own: this executable again
// with `--difficulty-play TYPE_TYPEID --skill NAME` in a fresh save folder, as many at once as
// `jobs` allows (one engine per process).

#include <filesystem>
#include <string>
#include <vector>

namespace engine {
class Engine;
struct AppOptions;
}

namespace lockup {

struct DifficultyRow {
  int level = 0;  // the row's id
  int type = 0, typeId = 0;
  std::string kind;
  bool hasBot = false;
  struct BySkill {
    int played = 0, won = 0;
    int failed = 0;            // runs that ended without an outcome (an error; see `failures`)
    double secondsToWin = 0;   // summed over the wins
    double WinRate() const { return played ? double(won) / played : 0; }
    double MeanSecondsToWin() const { return won ? secondsToWin / won : 0; }
  };
  std::vector<BySkill> skills;  // in BotSkill::Ranked() order
};

class DifficultyReport {
 public:
  static constexpr int kSeeds = 10;

  struct Setup {
    std::filesystem::path executable;  // the game to run each play with
    std::filesystem::path contentDir;  // passed on as --content when set
    int jobs = 1;                      // plays at once
  };
  struct Result {
    std::string table;  // "Level" or "LevelB"
    std::vector<DifficultyRow> rows;
    std::vector<std::string> failures;  // one line per play that gave no outcome: its command and why
    double wallSeconds = 0;
  };

  // Plays the active table of the running game (its level flow has loaded it).
  static Result Play(const Setup& setup);
  // The table as printed: a header, then one line per row.
  static std::string Format(const Result& result);

  // In the child run: plays the level asset once with the bot at the engine's skill, prints
  // "difficulty: won SECONDS" or "difficulty: lost SECONDS" and quits. False with the reason when
  // the asset is missing.
  static bool StartPlay(engine::Engine& engine, const std::string& level, std::string& error);

  // `--skill NAME` for every bot of the run, `--difficulty-play` and `--difficulty [--jobs N]`
  // from the game's extra options. False when it ended the run (the report is printed, or an
  // option was wrong).
  static bool FromCommandLine(engine::Engine& engine, const engine::AppOptions& options);
};

}  // namespace lockup
