#pragma once
// A mini-game kind, told to the game in one place: its own folder under game/minigames/ holds a
// kind.cpp with LOCKUP_MINIGAME_KIND(folder) { ... } that returns its descriptor. The build
// collects the folders and the game's install registers every kind it finds.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Engine;
class SceneObject;
struct Template;
}

namespace lockup {

// Plays one kind's level in `lockup --autoplay N`, as a good player would, through the same
// pointer input a player uses.
class AutoplayBot {
 public:
  virtual ~AutoplayBot() = default;
  // Every frame while the level is being played (after play was pressed, until the result screen).
  virtual void Update(engine::Engine& engine) = 0;
  // A word on how the level went, for the run's report ("2 perfect slaps"); may be empty.
  virtual std::string Summary() const { return {}; }
};

// Where one actor the player must watch is drawn: its name and its screen rectangle in pixels,
// origin bottom left.
struct ActorOnScreen {
  std::string name;
  float x = 0, y = 0, width = 0, height = 0;
};

struct MiniGameKind {
  int type = 0;             // the level row's type
  std::string name;         // short name, as in reports and folders: "slap"
  std::string prefix;       // the pinyin prefix: its screen is UIManager's "ui" + prefix
  std::string manager;      // the manager's type name; every level asset of the kind holds one
  std::string hint;         // the top hint line while the kind is played
  std::string screen;       // the screen's template, placed on the main scene's canvas at start
  // Registers the kind's component types and content rules.
  std::function<void(engine::Engine&)> install;
  // The kind's rules for one of its level assets: one line per problem, naming the file, the object
  // and the field. `--validate` reports them, and the level flow asks them before the level loads:
  // a level that breaks them is not played. Empty when the kind has none beyond its manager's.
  std::function<std::vector<std::string>(engine::Engine&, const engine::Template&)> checkLevel;
  // The kind's autoplay bot; empty when none plays it.
  std::function<std::unique_ptr<AutoplayBot>()> bot;
  // The actors of the moment (the rival, the arriving bus, the guard) where they are drawn now;
  // no hint or panel may cover them. Empty when none is in view or the kind tells none.
  std::function<std::vector<ActorOnScreen>(engine::Engine&)> actors;
};

// A kind's `checkLevel` from a rule that looks at the level asset built (not brought alive): its
// objects and their fields.
using BuiltLevelRule = void (*)(const engine::SceneObject& root, const std::string& file, std::vector<std::string>& errors);
std::function<std::vector<std::string>(engine::Engine&, const engine::Template&)> CheckBuiltLevel(BuiltLevelRule rule);

// Every kind the build found, by type. Registering a type twice is an error.
class MiniGameKinds {
 public:
  // Adds a kind; false (and an error logged) when its type or name is taken or it is incomplete.
  static bool Add(MiniGameKind kind);
  static const MiniGameKind* Find(int type);
  static const MiniGameKind* FindByManager(std::string_view managerType);
  static const std::vector<MiniGameKind>& All();
  static void Clear();
  // Why kinds were refused since the last Clear (a type or name taken, a part missing).
  static const std::vector<std::string>& Refused();
  // The kind's short name, or "other" for a type no kind claims.
  static std::string NameOf(int type);
  // An autoplay bot for the type, or none.
  static std::unique_ptr<AutoplayBot> MakeBot(int type);
};

// The kinds the build collected (generated from the folders under game/minigames/).
std::vector<MiniGameKind> CollectedKinds();

}  // namespace lockup

// Defines the descriptor of the kind in game/minigames/<folder>/.
#define LOCKUP_MINIGAME_KIND(folder) ::lockup::MiniGameKind LockupKind_##folder()
