/*
 * Plays levels unattended by tapping the buttons a player would. Update asks Act once per frame;
 * Act finds the open screen, does what that screen needs and returns a state text, and Update ends
 * the run when that text stays the same too long. Levels are counted on the result screen, or on
 * the main screen after a skip. Reaching the target only sets a flag, and the main screen then
 * calls Finish, which prints the totals and asks the engine to quit.
 */
#include "game/dev/autoplay.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/memory.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/ui/button.h"
#include "engine/ui/pointer_queue.h"
#include "game/dev/level_launch.h"
#include "game/flow/global.h"
#include "game/rewards/best_grid.h"
#include "game/rewards/ui_best_reward.h"
#include "game/rewards/ui_store.h"
#include "game/screens/ui_final.h"
#include "game/screens/ui_loading.h"
#include "game/screens/ui_main.h"
#include "game/screens/ui_manager.h"
#include "game/services/platform.h"
#include "game/services/prefs_manager.h"

namespace lockup {

namespace {

template <typename T>
bool Open(const engine::Ref<T>& screen) {
  return screen && screen->isOpen();
}

// How much a player wants to press a button of a reward screen, by the handler it is bound to:
// the offers first, then what opens or takes a prize (a chest of the key chest's grid), then the
// ways on. Unknown handlers are left alone.
int Preference(const std::string& method) {
  // Matches a word anywhere in the name, and the tests run from the highest value down, so a name
  // with both "Video" and "Get" scores 3. "Click" alone is compared whole, as it could be part of
  // many handler names.
  auto has = [&](const char* word) { return method.find(word) != std::string::npos; };
  if (has("OnBtnAd") || has("Video") || has("AddKey")) return 3;
  if (method == "Click" || has("Open") || has("Get") || has("Claim") || has("Unlock")) return 2;
  if (has("NoThanks") || has("Next") || has("Continue") || has("Close") || has("Back")) return 1;
  return 0;
}

}  // namespace

Autoplay& Autoplay::Start(engine::Engine& engine, int levels) {
  auto& object = engine.scene().CreateObject("Autoplay");
  auto* driver = object.AddComponent<Autoplay>();
  driver->levels = levels;
  driver->print = [](const std::string& line) {
    std::printf("%s\n", line.c_str());
    // Flushed line by line, so progress shows at once even when the output goes to a pipe or file.
    std::fflush(stdout);
  };
  return *driver;
}

// Queues a tap at most once per 0.3 s of game time. False means nothing was queued, either because
// the gap is not over or because the path gave no tap point; the gap is not restarted then, so
// callers simply try again on a later frame.
bool Autoplay::Tap(const std::string& path) {
  const double now = engine().clock().time();
  if (now < nextTap_) return false;
  auto point = engine::TapPointOf(engine(), path);
  if (!point) return false;
  engine::QueueTap(engine(), *point);
  nextTap_ = now + 0.3;
  return true;
}

bool Autoplay::TapOnce(const engine::Ref<engine::SceneObject>& button) {
  if (!button || !button->activeInHierarchy()) return false;
  const std::string path = button->transform().Path();
  // The path is remembered only after a tap was really queued, so a try that fell into the gap is
  // repeated.
  if (tapped_.count(path) || !Tap(path)) return false;
  tapped_.insert(path);
  return true;
}

void Autoplay::Report(const std::string& line) {
  if (print) print(line);
}

void Autoplay::Finish(int exitCode) {
  // The first call decides the exit code; later ones do nothing.
  if (done_) return;
  done_ = true;
  if (Global::levelsPassedBy > 0) {
    Report("autoplay: " + std::to_string(Global::levelsPassedBy) +
           " level assets could not be played and were passed by (see the log)");
    // Replaces success only, so the 2 of a stuck or unloaded run is kept.
    if (exitCode == 0) exitCode = 3;
  }
  std::string visits;
  // Builds text such as " A 2, B 1,", from which the last comma is then dropped.
  for (auto& [screen, count] : visits_) visits += " " + screen + " " + std::to_string(count) + ",";
  if (!visits.empty()) visits.pop_back();
  Report("autoplay: " + std::to_string(played_) + " levels played, " + std::to_string(won_) + " won, " +
         std::to_string(lost_) + " lost, " + std::to_string(skipped_) + " skipped;" +
         (visits.empty() ? std::string(" no reward screens") : " screens:" + visits));
  auto mb = [](size_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", double(bytes) / (1024.0 * 1024.0));
    return std::string(text);
  };
  Report("autoplay: memory " + mb(engine::ResidentBytes()) + " at the end, " +
         (residentAtSettled_ ? mb(residentAtSettled_) + " after " + std::to_string(kSettledLevels) + " levels, "
                             : std::string()) +
         "peak " + mb(engine::PeakResidentBytes()));
  engine().RequestQuit(exitCode);
}

void Autoplay::Update() {
  if (done_) return;
  // Zero doubles as "not measured yet", so this is taken once, on the first frame with enough
  // levels played.
  if (!residentAtSettled_ && played_ >= kSettledLevels) residentAtSettled_ = engine::ResidentBytes();
  const bool first = memoryFirst > 0 && !reportedFirstMemory_ && played_ >= memoryFirst;
  if (first || (memoryEvery > 0 && played_ >= reportedMemoryAt_ + memoryEvery)) {
    if (first) reportedFirstMemory_ = true;
    else reportedMemoryAt_ = played_ - played_ % memoryEvery;
    char line[64];
    std::snprintf(line, sizeof line, "autoplay: resident %.1f MB after %d levels",
                  double(engine::ResidentBytes()) / (1024.0 * 1024.0), played_);
    Report(line);
  }
  // The text is also the progress marker: while it stays equal, time counts towards stuck. A level
  // keeps one text from start to end, so stuckAfter has to exceed the longest level.
  const std::string state = Act();
  const double now = engine().clock().time();
  const auto wall = std::chrono::steady_clock::now();
  // The wall clock counts only while the game clock stands still: slow frames are no stuck game.
  if (state != state_ || now != clockAt_) stateSinceWall_ = wall;
  clockAt_ = now;
  if (state != state_) {
    state_ = state;
    stateSince_ = now;
  } else if (const bool onWall = std::chrono::duration<double>(wall - stateSinceWall_).count() > stuckAfterWall;
             onWall || now - stateSince_ > stuckAfter) {
    Report("autoplay: stuck for " + std::to_string(int(onWall ? stuckAfterWall : stuckAfter)) + " s" +
           (onWall ? " of wall-clock time" : "") + " on " + state);
    Finish(2);
  }
}

// The first match wins, so the order is a priority: loading and doors block all input, dialogs
// come before the screens they may cover, and the main and game screens come last.
std::string Autoplay::Act() {
  UIManager* ui = UIManager::Instance();
  Global* global = Global::Instance();
  if (!ui || !global) return "starting";
  if (ui->uiLoading && ui->uiLoading->isOpen()) return "loading";
  if (engine::SceneObject* fade = engine().scene().Find("Canvas/Common/Fade"); fade && fade->activeInHierarchy())
    return "doors";
  if (Open(ui->uiRate)) {
    const std::string rate = ui->uiRate->object().transform().Path();
    // The second page is tried only when the first page's button could not be tapped.
    if (!Tap(rate + "/Page1/BtnYes")) Tap(rate + "/Page2/BtnSubmit");
    return "rating";
  }
  if (Open(ui->uiExit)) {
    Tap(ui->uiExit->object().transform().Path() + "/Page/BtnNo");
    return "quit dialog";
  }
  if (Open(ui->uiFinal)) return OnResult();
  for (auto* screen : {&ui->uiProgress, &ui->uiBestReward, &ui->uiReward, &ui->uiStore})
    if (Open(*screen)) return OnChainScreen(**screen);
  if (Open(ui->uiMain)) {
    // Set when the last level was counted; waiting for this screen lets the reward screens in
    // between be played too.
    if (finishing_) {
      Finish(0);
      return "done";
    }
    if (skipPending_) {
      // A skipped level is counted here, on the return to the main screen, and cleared first so it
      // counts once.
      skipPending_ = false;
      ++played_;
      ++skipped_;
      Report("level " + std::to_string(levelNumber_) + "  " + skippedLevel_ + "  skipped by video (no bot for " +
             skippedKind_ + ")");
      if ((finishing_ = played_ >= levels)) return "main screen";
    }
    if (global->CurLevelName.empty() || !global->curManager()) {
      Report("autoplay: no level is loaded (see the log)");
      Finish(2);
      return "no level";
    }
    // When the store's dot says a skin is affordable, a player goes shopping first.
    auto* main = dynamic_cast<UIMain*>(ui->uiMain.get());
    // Tap stands last, so it is tried only when all the other conditions hold. shopped_ allows one
    // visit before each level and is cleared when play is pressed.
    if (!shopped_ && main && main->tipPoint && main->tipPoint->activeInHierarchy() && ui->uiStore &&
        Tap(ui->uiMain->object().transform().Path() + "/BtnStore")) {
      shopped_ = true;
      return "main screen";
    }
    levelBegun_ = false;
    // `--level` presses play itself on this screen.
    if (auto* launch = engine().scene().FindObjectOfType<LevelLaunch>(); launch && launch->enabled()) return "main screen";
    if (Tap(ui->uiMain->object().transform().Path() + "/BtnPlay")) {
      shopped_ = false;
      BeginLevel(*global);
    }
    return "main screen";
  }
  if (Open(ui->uiGame)) {
    // Play was pressed by someone else (`--level` presses it at once).
    if (!levelBegun_) BeginLevel(*global);
    // Re-arms the report, so a level resumed after a second chance gets a result of its own.
    resultSeen_ = false;
    if (bot_) {
      bot_->Update(engine());
    } else if (!skipPending_ && engine().clock().time() - levelStart_ > 1.5 &&
               Tap(ui->uiGame->object().transform().Path() + "/BtnAdSkip")) {
      skipPending_ = true;
      skippedLevel_ = global->CurLevelName;
      skippedKind_ = MiniGameKinds::NameOf(global->CurLevel.type);
    }
    return "playing " + global->CurLevelName;
  }
  return "between screens";
}

void Autoplay::BeginLevel(Global& global) {
  levelBegun_ = true;
  levelNumber_ = PrefsManager::Instance() ? PrefsManager::Instance()->CurLevel() : 0;
  levelStart_ = engine().clock().time();
  resultSeen_ = false;
  // Null for a kind with no bot, which sends the game screen down the skip path.
  bot_ = MiniGameKinds::MakeBot(global.CurLevel.type);
}

std::string Autoplay::OnResult() {
  // Both instances are used unchecked: Act calls this only after finding them and an open result
  // screen.
  UIFinal& final = *UIManager::Instance()->uiFinal;
  Global& global = *Global::Instance();
  // Runs on the first frame of a showing; the frames after it only press buttons.
  if (!resultSeen_) {
    resultSeen_ = true;
    tapped_.clear();
    const char* outcome = final.isWin ? "won" : final.isSecondChance ? "lost, second chance offered" : "lost";
    // With this callback set, the run ends at the first result and the level is not added to the
    // totals.
    if (onFirstResult) {
      onFirstResult(final.isWin, engine().clock().time() - levelStart_);
      Finish(0);
      return "done";
    }
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f s", engine().clock().time() - levelStart_);
    std::string summary = bot_ ? bot_->Summary() : std::string();
    Report("level " + std::to_string(levelNumber_) + "  " + global.CurLevelName + "  " +
           MiniGameKinds::NameOf(global.CurLevel.type) + "  " + outcome + " in " + seconds + (summary.empty() ? "" : "  " + summary));
    // A loss with a second chance only counts once the player gives up or resumes and ends.
    if (final.isWin || !final.isSecondChance || secondChanceUsed_) {
      ++played_;
      final.isWin ? ++won_ : ++lost_;
      finishing_ = played_ >= levels;
    }
    if (final.isWin) secondChanceUsed_ = false;
  }
  // Each button once per showing: a second tap on a video button would ask for a second video.
  if (final.isWin) {
    // A player watches the double-reward video on every other win.
    if (levelNumber_ % 2 == 0 && (tapped_.count(final.btnAdDouble->transform().Path()) || Platform::IsVideoAdsReady())) {
      TapOnce(final.btnAdDouble);
      return "result: double reward";
    }
    TapOnce(final.btnNoThanks);
    return "result: won";
  }
  if (final.isSecondChance) {
    if (!secondChanceUsed_ && Platform::IsVideoAdsReady()) {
      if (TapOnce(final.btnAdRetry)) secondChanceUsed_ = true;
      return "result: second chance";
    }
    if (secondChanceUsed_ && TapOnce(final.btnNoThanks)) {
      ++played_;
      ++lost_;
      finishing_ = played_ >= levels;
      secondChanceUsed_ = false;
    }
    return "result: second chance offered";
  }
  if (TapOnce(final.btnRetry)) secondChanceUsed_ = false;
  return "result: lost";
}

std::string Autoplay::OnChainScreen(UIBase& page) {
  const std::string& screen = page.object().name();
  engine::SceneObject* root = &page.object();
  // Update stores the new state only after Act returns, so state_ is still last frame's here. A
  // difference means the screen has just come up, which counts a visit and makes its buttons
  // available again.
  if (state_ != screen) {
    ++visits_[screen];
    tapped_.clear();
  }
  // The store's purchase runs its highlight before the next press.
  if (auto* store = dynamic_cast<UIStore*>(&page); store && store->isLocked) return screen;
  if (auto* chest = dynamic_cast<UIBestReward*>(&page)) {
    PlayKeyChest(*chest);
    return screen;
  }
  // The screen's buttons on show, best first; each offer is taken once per showing.
  std::vector<std::pair<int, engine::Button*>> buttons;
  for (engine::Button* b : root->GetComponentsInChildren<engine::Button>()) {
    if (!b->object().activeInHierarchy() || !b->IsInteractable()) continue;
    int best = 0;
    // A button bound to several handlers takes the highest score: "Close" with "Open" gives 2. One
    // with no known handler stays 0 and is left out.
    for (const engine::UiCall& call : b->onClick.calls) best = std::max(best, Preference(call.method));
    if (best > 0) buttons.push_back({best, b});
  }
  // Stable, so buttons of equal score keep the order in which they were found.
  std::stable_sort(buttons.begin(), buttons.end(), [](auto& a, auto& b) { return a.first > b.first; });
  for (auto& [preference, button] : buttons) {
    const std::string path = button->object().transform().Path();
    // Offers and prizes are taken once each; the ways on may need a second try.
    if (preference >= 2 && tapped_.count(path)) continue;
    if (Tap(path)) {
      if (preference >= 2) tapped_.insert(path);
      // One queued tap per frame is enough; a button that cannot be tapped is passed over for the
      // next.
      break;
    }
  }
  return screen;
}

// Handles the key chest, whose grids are pressed in turn while keys last. It waits while the chest
// is locked, and the best-prize page, when shown, has to be continued before anything else.
void Autoplay::PlayKeyChest(UIBestReward& chest) {
  if (chest.isLocked) return;
  auto tap = [&](const engine::Ref<engine::SceneObject>& button) {
    return button && button->activeInHierarchy() && Tap(button->transform().Path());
  };
  if (chest.bestPage && chest.bestPage->activeInHierarchy()) {
    tap(chest.btnBestContinue);
    return;
  }
  // With keys in hand a player opens the chests in turn; without, takes the video for three
  // more once, then goes on.
  if (chest.keyCount > 0) {
    for (auto& grid : chest.bestGrids)
      if (grid && TapOnce(engine::Ref<engine::SceneObject>(&grid->object()))) return;
  }
  // Each step runs only if the one before queued nothing: the video once, then continue, then no
  // thanks. During the gap between taps all three fail and the frame passes.
  if (chest.keyCount == 0 && !TapOnce(chest.btnAdAddKey) && !tap(chest.btnContinue)) tap(chest.btnNoThanks);
}

}  // namespace lockup
