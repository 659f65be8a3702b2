/*
 * Describes the game to the engine: its name, main scene, command-line options, state facts, and
 * the functions for set-up and for the time after start. Definition fills in these fields, while
 * the work happens when the stored functions are called. Install registers the component types,
 * then the mini-game kinds, then the content rules, and resets static state. The function in
 * afterStart reads the options and starts a report, a screen, a level or the bots, asking for exit
 * code 2 when a screen, level or bot request cannot be carried out.
 */
#include "game/lockup.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string_view>

#include "engine/content/registry.h"
#include "engine/core/log.h"
#include "engine/core/layers.h"
#include "game/dev/autoplay.h"
#include "game/dev/difficulty.h"
#include "game/base/base_behaviour.h"
#include "game/flow/content_rules.h"
#include "game/flow/global.h"
#include "game/services/prefs_manager.h"
#include "game/dev/level_launch.h"
#include "game/dev/review.h"
#include "game/flow/mini_game_kind.h"
#include "game/rewards/registration.h"
#include "game/screens/coin_anim.h"
#include "game/rewards/ui_settings.h"
#include "game/screens/listeners.h"
#include "game/screens/ui_common.h"
#include "game/screens/pop_up_blur.h"
#include "game/screens/ui_final.h"
#include "game/screens/ui_listener.h"
#include "game/screens/ui_loading.h"
#include "game/screens/ui_main.h"
#include "game/screens/ui_manager.h"
#include "game/screens/audio_button.h"
#include "game/services/audio_manager.h"
#include "game/services/fov_adjuster.h"
#include "game/services/phone.h"
#include "game/services/platform.h"
#include "game/services/post_outline_adjuster.h"

namespace lockup {

namespace {
// The registry belongs to the engine passed in, but the kind list, the Global statics and the
// Platform callbacks belong to the process. They are therefore emptied here, so that a second run
// does not begin with what the first one left.
void Install(engine::Engine& engine, const engine::EngineSetup&) {
  auto& registry = engine.Get<engine::TypeRegistry>();
  // The character preview films only its own layer; the chests have theirs.
  auto& layers = engine.Get<engine::LayerNames>();
  layers.Set(8, "3DUI_Player");
  layers.Set(9, "3DUI");
  registry.Register<StaticGO>();
  PrefsManager::Register(registry);
  Platform::Register(registry);
  AudioManager::Register(registry);
  FOVAdjuster::Register(registry);
  PostOutlineAdjuster::Register(registry);
  Global::Register(registry);
  registry.Register<UIBase>();
  registry.Register<UIListener>().Field("minSwipe", &UIListener::minSwipe);
  AudioButton::Register(registry);
  registry.Register<EventListener>();
  registry.Register<TriggerListener>();
  UILoading::Register(registry);
  UIExit::Register(registry);
  UIFinal::Register(registry);
  PopUpBlur::Register(registry);
  UIManager::Register(registry);
  UICommon::Register(registry);
  UIMain::Register(registry);
  UIGame::Register(registry);
  UIPoint::Register(registry);
  CoinAnim::Register(registry);
  ButtonBlink::Register(registry);
  UISettings::Register(registry);
  UIRate::Register(registry);
  RegisterSkins(engine);
  RegisterLuckyChest(engine);
  RegisterKeyChest(engine);
  RegisterProgress(engine);
  RegisterStore(engine);
  // Without this, a second install in the same process would find each kind clashing with its own
  // earlier entry. Add would refuse it, and its component types would not be registered with the
  // new engine.
  MiniGameKinds::Clear();
  // Add receives a copy, so the descriptor here is still whole when its install is called. A
  // refused kind is skipped, and its types stay unregistered.
  for (MiniGameKind& kind : CollectedKinds())
    if (MiniGameKinds::Add(kind)) kind.install(engine);
  // Extra kinds come after the collected ones, so when a type or name clashes the collected kind
  // stays and the extra one is refused. An extra kind may leave install empty.
  for (MiniGameKind& kind : ExtraKinds())
    if (MiniGameKinds::Add(kind) && kind.install) kind.install(engine);
  AddContentRules(engine);
  // Measured once per run: a new run in the same process (the tests) measures again.
  Phone::Reset();
  Global::ResetStatics();
  // These callbacks are static, so one set in an earlier run could otherwise still be called in
  // this one.
  Platform::interstitialAdClosed = Platform::videoAdsClosed = Platform::videoAdsSkipped = nullptr;
}
}  // namespace

// The caller gets the list itself and may add to it. Kinds must be in it before Install runs to
// count for that run; Install does not empty it, so they are offered again at the next one.
std::vector<MiniGameKind>& ExtraKinds() {
  static std::vector<MiniGameKind> kinds;
  return kinds;
}

namespace {
// The number of levels `--autoplay` is given, or 0 when it is not a whole number above 0.
int AutoplayLevels(const std::string& text) {
  int n = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  // The whole text has to be used up: "20x" stops at the x with n = 20 and gives 0. So do an empty
  // text, "-5" and a number too large for an int, which from_chars reports as an error.
  return ec == std::errc() && end == text.data() + text.size() && n > 0 ? n : 0;
}
constexpr int kSoakMemoryEvery = 50;  // levels between the soak's resident-size lines
constexpr int kSoakMemoryFirst = 20;  // the line the later ones compare with: every kind was met
}  // namespace

// The functions stored here capture nothing and look up the live objects each time they are
// called, so the definition can be built before any of those exist.
engine::GameDefinition Definition() {
  engine::GameDefinition game;
  game.title = "Lockup";
  game.version = LOCKUP_VERSION;
  game.botOptions = {"--autoplay"};
  game.botObjects = {"Autoplay"};
  // What a recording checks of the game beside its objects and store, and a replay prints.
  game.describeState = [](engine::Engine&) {
    engine::StateFacts facts;
    // Either singleton may be absent when the state is asked for; its facts are then left out
    // rather than filled with defaults.
    if (PrefsManager* prefs = PrefsManager::Instance()) {
      std::string skins;
      const auto& unlocked = prefs->ChaUnlock();
      // A space goes before each number but the first, so skins 1 and 3 end up as "[1 3]".
      for (int i = 0; i < unlocked.size; ++i) skins += (i ? " " : "") + std::to_string(unlocked.buffer[size_t(i)]);
      // This replaces the whole list, so it has to come before the flow fact is appended.
      facts = {{"level", std::to_string(prefs->CurLevel())},
               {"coins", std::to_string(prefs->CoinNum())},
               {"keys", std::to_string(prefs->KeyCount())},
               {"skins", "[" + skins + "]"}};
    }
    if (Global* global = Global::Instance())
      facts.push_back({"flow", global->CurLevelName + (global->IsSecondChance ? " second chance" : "") + ", " +
                                   std::to_string(Global::gameEnds) + " games ended"});
    return facts;
  };
  game.dataFolderName = "lockup";
  game.mainScene = "Main";
  game.install = Install;
  // An entry's check function returns empty text for a value it accepts and otherwise the reason,
  // worded to follow the value. AutoplayLevels gives 0 for a bad number, which counts as false
  // here.
  game.options = {{"--autoplay", "N", "play N levels headless with bots, printing each outcome", true, "desktop",
                   [](const std::string& v) { return AutoplayLevels(v) ? std::string() : "is not a number of levels above 0"; }},
                  {"--soak", "N", "play N levels with bots in a window, as fast as it draws, printing the resident size "
                                  "after 20 levels and every 50",
                   false, "", [](const std::string& v) { return AutoplayLevels(v) ? std::string() : "is not a number of levels above 0"; },
                   true},
                  {"--show", "SCREEN", "open one screen for a look (main, game, play, win, loss, second, settings, rate, quit, "
                                       "progress, keychest, luckychest, store)", false, "",
                   [](const std::string& v) { return ScreenReview::Known(v) ? std::string() : "is no screen"; }},
                  {"--level", "TYPE_TYPEID", "play the level asset Levels/Level_TYPE_TYPEID at once", false, "", {}},
                  {"--skill", "NAME", "the bots play as a novice, casual or expert player (default: a person's delay, no error)",
                   false, "", {}},
                  {"--difficulty", "", "play every row of the active level table with the bots at three skills and print "
                                       "the win rates", true, "desktop", {}},
                  {"--jobs", "N", "with --difficulty: play at most N levels at once (default: the cores)", false, "", {}},
                  {"--difficulty-play", "TYPE_TYPEID", "one play of the difficulty report: prints the outcome", true, "desktop",
                   {}}};
  // The order matters: the difficulty report may end the function at once, --show and --level go
  // on to the options after them, and the bots come last. A screen or level can thus be combined
  // with a bot run.
  game.afterStart = [](engine::Engine& engine, const engine::AppOptions& options) {
    if (!DifficultyReport::FromCommandLine(engine, options)) return;
    if (auto show = std::find(options.extra.begin(), options.extra.end(), "--show"); show != options.extra.end()) {
      // The value is the word after the option. When the option stands last there is no such word,
      // and reading it would go past the end, so an empty name is checked instead.
      std::string screen = show + 1 != options.extra.end() ? *(show + 1) : "";
      if (!ScreenReview::Known(screen)) {
        engine::log::Error("--show: unknown screen '", screen, "'");
        engine.RequestQuit(2);
        // Leaving here keeps the options below from starting anything in a run that has been asked
        // to quit.
        return;
      }
      ScreenReview::Start(engine, screen);
    }
    if (auto level = std::find(options.extra.begin(), options.extra.end(), "--level"); level != options.extra.end()) {
      std::string error;
      if (!LevelLaunch::Start(engine, level + 1 != options.extra.end() ? *(level + 1) : "", error)) {
        engine::log::Error(error);
        engine.RequestQuit(2);
        return;
      }
    }
    // When both options are given, --autoplay is found first and --soak is ignored, because the
    // loop returns after the first one it handles.
    for (const char* option : {"--autoplay", "--soak"}) {
      auto it = std::find(options.extra.begin(), options.extra.end(), option);
      if (it == options.extra.end()) continue;
      // A missing value and a malformed one both become 0, so the one test below covers them.
      const int levels = it + 1 != options.extra.end() ? AutoplayLevels(*(it + 1)) : 0;
      if (levels <= 0) {
        engine::log::Error(option, " needs a number of levels above 0");
        engine.RequestQuit(2);
        return;
      }
      Autoplay& autoplay = Autoplay::Start(engine, levels);
      // The string_view makes this compare the characters; two plain C strings would be compared
      // by address.
      if (std::string_view(option) == "--soak") {
        // Set through the reference Start returned, so the soak's memory settings reach the
        // Autoplay object already started. A plain --autoplay run keeps that object's own values.
        autoplay.memoryEvery = kSoakMemoryEvery;
        autoplay.memoryFirst = kSoakMemoryFirst;
      }
      return;
    }
  };
  return game;
}

}  // namespace lockup
