#include "engine/app/app.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>

#include <SDL.h>

#include "engine/anim/module.h"
#include "engine/app/platform.h"
#include "engine/app/recording_run.h"
#include "engine/app/window.h"
#include "engine/audio/module.h"
#include "engine/content/registry.h"
#include "engine/content/resources.h"
#include "engine/content/scene_manager.h"
#include "engine/content/template.h"
#include "engine/content/validator.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/memory.h"
#include "engine/host/module.h"
#include "engine/physics/module.h"
#include "engine/prefs/prefs.h"
#include "engine/render/device.h"
#include "engine/render/module.h"
#include "engine/render/render_system.h"
#include "engine/tween/module.h"
#include "engine/ui/module.h"
#include "engine/ui/sprite.h"

#ifndef LOCKUP_CONTENT_DIR
// Fallbacks for a build that defines none of these. This one and the next are relative to the
// working directory, while the installed name is joined to the executable's folder.
#define LOCKUP_CONTENT_DIR "content"
#endif
#ifndef LOCKUP_GENERATED_DIR
#define LOCKUP_GENERATED_DIR "content-generated"
#endif
#ifndef LOCKUP_INSTALLED_CONTENT
#define LOCKUP_INSTALLED_CONTENT "content"
#endif

namespace engine {

namespace fs = std::filesystem;

std::vector<fs::path> DefaultContentRoots() {
  // An installed game has all its content in one folder beside the executable; one run from its
  // build folder reads the source content and the generated art.
  if (char* base = SDL_GetBasePath()) {
    // Normalising folds away any ".." in the installed path, so the root is stored in plain form.
    fs::path installed = (fs::path(base) / LOCKUP_INSTALLED_CONTENT).lexically_normal();
    SDL_free(base);
    // With an error code is_directory does not throw; a folder that is missing or unreadable just
    // falls through to the build-folder roots.
    std::error_code ec;
    if (fs::is_directory(installed, ec)) return {installed};
  }
  return {LOCKUP_CONTENT_DIR, LOCKUP_GENERATED_DIR};
}

// An empty contentDir means no extra folder was asked for and leaves the default roots as they
// are.
std::vector<fs::path> ContentRootsFor(const fs::path& contentDir) {
  auto roots = DefaultContentRoots();
  // An extra folder is searched first, so it can add scenes or replace single files.
  if (!contentDir.empty()) roots.insert(roots.begin(), contentDir);
  return roots;
}

std::unique_ptr<Engine> CreateEngine(const EngineSetup& setup, const GameDefinition& game) {
  auto engine = std::make_unique<Engine>(setup.seed);
  Screen& screen = engine->Get<Screen>();
  screen.width = setup.screenWidth;
  screen.height = setup.screenHeight;
  InstallContent(*engine, setup.contentRoots);

  std::unique_ptr<Prefs> prefs;
  const fs::path saveFile = setup.dataDir.empty() ? fs::path() : setup.dataDir / "prefs.db";
  if (!saveFile.empty()) prefs = Prefs::Open(saveFile);
  if (!prefs && !saveFile.empty()) {
    std::error_code ec;
    if (fs::exists(saveFile, ec)) {
      // Played on from level 1, the session would end by writing over a save that may read again.
      log::Error("The save ", saveFile.string(), " cannot be read (see above); the game stops rather than play over it");
      engine->RequestQuit(1);
    } else {
      log::Error("Progress will not be saved this session: no usable store in ", setup.dataDir.string());
    }
  }
  if (!prefs) prefs = Prefs::OpenInMemory();
  engine->Adopt(std::move(prefs));

  InstallTween(*engine, setup);
  InstallPhysics(*engine, setup);
  InstallAnimation(*engine, setup);
  InstallRender(*engine, setup);
  InstallUI(*engine, setup);
  // The interface atlas is the largest thing the first frame (the loading screen) draws: in a
  // window its image starts decoding now, beside the rest of start-up, not when the scene first
  // names a sprite.
  if (Resources& resources = engine->Get<Resources>(); !setup.headless && resources.Exists<SpriteAtlas>(SpriteAtlas::kDefaultPath))
    resources.Load<SpriteAtlas>(SpriteAtlas::kDefaultPath);
  InstallAudio(*engine, setup);
  InstallHost(*engine, setup);
  if (game.install) game.install(*engine, setup);
  return engine;
}

namespace {

constexpr size_t kLargeBlock = 64 * 1024;  // what the C library hands out from the system itself

int Validate(const GameDefinition& game, const EngineSetup& setup) {
  auto engine = CreateEngine(setup, game);
  // Loads report their own problems too; the report below is the one list to read.
  log::SetStderrEnabled(false);
  auto report = engine->Get<Validator>().Run(*engine);
  log::SetStderrEnabled(true);
  // Each registration error goes in at the front, so these end up ahead of the content errors, in
  // reverse order.
  for (const std::string& e : engine->Get<TypeRegistry>().errors()) report.errors.insert(report.errors.begin(), e);
  for (auto& e : report.errors) std::fprintf(stderr, "error: %s\n", e.c_str());
  std::fprintf(stderr, "%d content files checked, %zu errors\n", report.filesChecked, report.errors.size());
  return report.ok() ? 0 : 1;
}

// The limits are independent and whichever is met first ends the run; a quit request ends it with
// or without limits.
bool Done(const AppOptions& o, Engine& e) {
  if (e.quitRequested()) return true;
  if (o.frames && long(e.clock().frameCount()) >= *o.frames) return true;
  // Adding up many small steps can land a hair under the asked time; without the tolerance that
  // would cost one more frame.
  if (o.seconds && e.clock().time() + 1e-9 >= *o.seconds) return true;
  return false;
}

bool Boot(Engine& engine, const GameDefinition& game, const AppOptions& o) {
  if (engine.quitRequested()) return false;  // assembling it found a reason not to run
  if (const auto& errors = engine.Get<TypeRegistry>().errors(); !errors.empty()) {
    for (const std::string& e : errors) log::Error(e);
    log::Error("Could not start: the component types above are registered wrongly");
    return false;
  }
  std::string scene = o.scene.empty() ? game.mainScene : o.scene;
  if (!engine.Get<SceneManager>().LoadSceneNow(scene)) {
    log::Error("Could not start scene '", scene, "'");
    return false;
  }
  if (game.afterStart) game.afterStart(engine, o);
  return true;
}

int RunHeadless(const GameDefinition& game, const EngineSetup& setup, const AppOptions& o, RunDriver& driver) {
  auto engine = CreateEngine(setup, game);
  driver.Start(*engine);
  if (!Boot(*engine, game, o)) return engine->exitCode() ? engine->exitCode() : 1;
  AppOptions bounded = o;
  if (!o.frames && !o.seconds && !game.afterStart) bounded.frames = 600;  // never spin forever by accident
  const auto started = std::chrono::steady_clock::now();
  while (!Done(bounded, *engine) && driver.Frame(*engine, kSimulatedFrame)) {
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const double simulated = engine->clock().realTime();
  const int code = driver.Finish(*engine, engine->exitCode());
  // An error exit has said why; the run's figures would only bury it.
  if (code == 0)
    log::Info("Headless run: ", engine->clock().frameCount(), " frames, ", simulated, " s simulated in ", wall,
              " s (", wall > 0 ? simulated / wall : 0.0, " times real time)");
  engine->Shutdown();
  return code;
}

// A replay's window shows the recording: only closing it reaches the game.
bool PumpClose() {
  bool open = true;
  SDL_Event e;
  while (SDL_PollEvent(&e))
    if (e.type == SDL_QUIT) open = false;
  return open;
}

// The window's run: what the main loop needs lives here, so that on a page (where the browser
// calls each frame) it outlives the call that started it.
struct WindowRun {
  AppOptions o;
  std::unique_ptr<RunDriver> owned;
  RunDriver& driver = *owned;
  std::unique_ptr<Window> window;
  std::unique_ptr<Engine> engine;
  bool shooting = false;
  int code = 0;
  int swapInterval = 1;
  std::chrono::steady_clock::time_point last;

  // One shown frame; false when the run is over.
  bool Frame() {
    if (!(driver.ownsInput() ? PumpClose() : window->Pump(*engine)) || Done(o, *engine)) return false;
    auto now = std::chrono::steady_clock::now();
    double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    // Screenshots step simulated time so the same --at gives the same picture.
    const bool ran = driver.Frame(*engine, shooting || o.simulatedTime ? kSimulatedFrame : dt);
    if (shooting && (!ran || engine->clock().time() + 1e-9 >= o.screenshotAt)) {
      std::vector<uint8_t> rgba;
      int w = 0, h = 0;
      if (!window->ReadPixels(rgba, w, h) || !WritePng(o.screenshot.string(), rgba, w, h)) code = 1;
      else log::Info("Screenshot ", o.screenshot.string(), " (", w, "x", h, ")");
      return false;
    }
    if (auto* quality = engine->Find<QualitySettings>(); quality && quality->vSyncCount != swapInterval) {
      swapInterval = quality->vSyncCount;
      window->SetSwapInterval(swapInterval);
    }
    if (!ran) return false;
    window->Swap();
    return true;
  }

  int Finish() {
    // A run the game ended with an error (a bad --show, a missing level) says so as a headless one does.
    if (code == 0) code = engine->exitCode();
    return driver.Finish(*engine, code);
  }

  void Close() {
    engine->Shutdown();
    engine.reset();
    window.reset();
    SDL_Quit();
  }
};

int RunWindow(const GameDefinition& game, EngineSetup setup, const AppOptions& o, std::unique_ptr<RunDriver> owned) {
  // Textures and the GL driver's buffers come and go level after level: their pages go back when freed.
  ReturnLargeBlocks(kLargeBlock);
  if (SDL_Init(0) != 0) {
    log::Error("SDL: ", SDL_GetError());
    return 1;
  }
  auto run = std::make_shared<WindowRun>(WindowRun{o, std::move(owned)});
  RunDriver& driver = run->driver;
  // A screenshot is drawn off-screen at the asked size, whatever the display can show.
  run->shooting = !o.screenshot.empty();
  run->window = Window::Open(game.title, o.width, o.height, run->shooting);
  if (!run->window) {
    SDL_Quit();
    return 1;
  }
  // A replay keeps the recorded screen whatever the window turned out to be.
  if (!driver.ownsInput()) {
    setup.screenWidth = run->window->pixelWidth();
    setup.screenHeight = run->window->pixelHeight();
  }
  run->engine = CreateEngine(setup, game);
  if (GpuDevice* device = GpuDevice::Current()) device->SetScreenFramebuffer(run->window->framebuffer());
  driver.Start(*run->engine);
  if (!Boot(*run->engine, game, o)) {
    int code = run->engine->exitCode() ? run->engine->exitCode() : 1;
    run->Close();
    return code;
  }
  run->last = std::chrono::steady_clock::now();  // the first frame's step starts here, not at start-up
  platform::RunMainLoop([run] { return run->Frame(); }, [run] {
    run->code = run->Finish();
    run->Close();
  });
  return run->code;
}

}  // namespace

int RunApp(const GameDefinition& game, int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string program = argc > 0 ? fs::path(argv[0]).filename().string() : "game";
  RecordingOptions recording;
  if (std::string error = TakeRecordingOptions(args, recording); !error.empty()) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
    return 2;
  }
  ParsedOptions parsed = ParseCommandLine(args, game.options);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "%s: %s\n", program.c_str(), parsed.error.c_str());
    return 2;
  }
  AppOptions& o = parsed.options;
  if (o.help) {
    std::cout << UsageText(program, game.options) << RecordingUsageText();
    return 0;
  }
  if (std::error_code ec; !o.contentDir.empty() && !fs::is_directory(o.contentDir, ec)) {
    std::fprintf(stderr, "%s: --content %s: no such folder\n", program.c_str(), o.contentDir.string().c_str());
    return 2;
  }
  EngineSetup setup;
  setup.contentRoots = ContentRootsFor(o.contentDir);
  // The content check reads no save, so it runs beside a game and leaves the save alone.
  if (!o.validate) setup.dataDir = o.dataDir.empty() ? DefaultDataDir(game.dataFolderName) : o.dataDir;
  setup.seed = o.seed;
  setup.headless = o.headless || o.validate;
  std::string host = o.host;
  for (const ExtraOption& extra : game.options) {
    if (std::find(o.extra.begin(), o.extra.end(), extra.name) == o.extra.end()) continue;
    setup.headless = setup.headless || extra.headless;
    o.simulatedTime = o.simulatedTime || extra.simulatedTime;
    if (host.empty()) host = extra.host;
  }
  setup.screenWidth = o.width;
  setup.screenHeight = o.height;
  setup.host = !host.empty() ? host : setup.headless ? "none" : "desktop";
  if (o.validate) return Validate(game, setup);
  PreparedRun run = PrepareRun(game, recording, o, setup, !setup.headless);
  if (run.exitCode) return run.exitCode;
  // One game per save: a second one would overwrite the first one's progress with its own.
  FolderLock lock(setup.dataDir);
  if (lock.status() == FolderLock::Status::InUse) {
    std::fprintf(stderr, "%s: the save in %s is in use by another game; close that one first\n", program.c_str(),
                 setup.dataDir.string().c_str());
    return 1;
  }
  if (lock.status() == FolderLock::Status::Failed)
    log::Warn("Cannot lock the save folder (", lock.error(), "); a second game on it would not be stopped");
  if (setup.headless) {
    setup.drawHeadless = false;  // nobody sees a headless run's pictures
    return RunHeadless(game, setup, o, *run.driver);
  }
  return RunWindow(game, setup, o, std::move(run.driver));
}

}  // namespace engine
