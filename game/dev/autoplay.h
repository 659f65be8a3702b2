#pragma once
// `lockup --autoplay N`: plays N levels headless as a player would. It presses the screens'
// buttons through the real pointer input, hands each level to its kind's bot, takes the offers
// a player takes (the double reward on every other win, one second chance per level, the reward
// chain's videos), prints one line per level and a summary, and stops with an error when the
// game stays in one state too long. `lockup --soak N` does the same in a window, printing the
// resident size every 50 levels.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/flow/mini_game_kind.h"

namespace engine {
class Engine;
}

namespace lockup {

class Global;
class UIBase;
class UIBestReward;

class Autoplay : public engine::Component {
  LOCKUP_COMPONENT(Autoplay)

 public:
  int levels = 0;       // levels to play to an outcome
  // Seconds in one state before giving up, of game time or of wall-clock time while the game
  // clock stands still: a game paused behind an endless video is stuck too, slow frames are not. A level
  // without a clock (darts, the police search) may take a patient player a minute or two.
  double stuckAfter = 180;
  double stuckAfterWall = 60;
  int memoryEvery = 0;     // above 0: a line with the resident size every this many levels
  int memoryFirst = 0;     // above 0: one line more after this many levels, what the later ones compare with
  std::function<void(const std::string&)> print;  // one line of the report
  // Set: the first outcome (won or not, seconds since play) is handed here and the run ends there.
  std::function<void(bool won, double seconds)> onFirstResult;

  int played() const { return played_; }
  int won() const { return won_; }
  const std::map<std::string, int>& visits() const { return visits_; }

  // Adds the driver to the running game.
  static Autoplay& Start(engine::Engine& engine, int levels);

 protected:
  void Update() override;

 private:
  // One tap at a widget, at most every few frames so that screens can react.
  bool Tap(const std::string& path);
  // A button on show that was not tapped yet while the current screen is open.
  bool TapOnce(const engine::Ref<engine::SceneObject>& button);
  void Report(const std::string& line);
  void Finish(int exitCode);
  // Returns a name for what is on screen now, acting on it on the way.
  std::string Act();
  std::string OnResult();
  // A reward screen or the store: its offers once each, then the way on.
  std::string OnChainScreen(UIBase& page);
  void PlayKeyChest(UIBestReward& chest);
  // A level starts: its number, its clock and its kind's bot.
  void BeginLevel(Global& global);

  // The memory a soak run compares its end with: by then every kind and screen was met.
  static constexpr int kSettledLevels = 100;
  size_t residentAtSettled_ = 0;
  int reportedMemoryAt_ = 0;  // levels played at the last resident-size line
  bool reportedFirstMemory_ = false;
  std::unique_ptr<AutoplayBot> bot_;
  int played_ = 0, won_ = 0, lost_ = 0, skipped_ = 0;
  int levelNumber_ = 0;
  double levelStart_ = 0;
  bool shopped_ = false;      // the store was visited from this main screen
  bool levelBegun_ = false;  // the level on show was begun (since the main screen closed)
  bool skipPending_ = false;  // the skip video was asked for; the next main screen is the next level
  std::string skippedLevel_, skippedKind_;
  bool resultSeen_ = false, secondChanceUsed_ = false, finishing_ = false, done_ = false;
  double nextTap_ = 0;
  std::string state_;
  double stateSince_ = 0;
  double clockAt_ = -1;  // the game clock's time at the last frame
  std::chrono::steady_clock::time_point stateSinceWall_;
  std::map<std::string, int> visits_;
  std::set<std::string> tapped_;  // offers taken on the screen now open
};

}  // namespace lockup
