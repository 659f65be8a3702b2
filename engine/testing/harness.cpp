/*
 * Runs a game headless for tests. The constructor hooks the log, settles the data folder and boots
 * an engine with its scene; tests then drive it frame by frame through Step, on which Advance,
 * RunUntil and the waits are built. Log lines and the data folder belong to the harness, not the
 * engine, so both outlast a Relaunch.
 */
#include "engine/testing/harness.h"

#include <stdexcept>

#include "engine/content/registry.h"
#include "engine/content/scene_manager.h"
#include "engine/ui/testing.h"

namespace engine::testing {

namespace fs = std::filesystem;

Harness::Harness(const GameDefinition& game, HarnessOptions options) : game_(game), options_(std::move(options)) {
  // Added before Boot so that start-up messages are captured too.
  sink_ = log::AddSink([this](LogLevel level, std::string_view text) { log_.push_back({level, std::string(text)}); });
  log::SetStderrEnabled(options_.echoLog);
  if (options_.dataDir.empty()) {
    tempData_ = std::make_unique<TempDir>();
    dataDir_ = tempData_->path();
  } else {
    dataDir_ = options_.dataDir;
  }
  fs::create_directories(dataDir_);
  Boot();
}

Harness::~Harness() {
  // The engine goes first, while the sink is still in place to record what it logs on shutdown.
  engine_.reset();
  log::RemoveSink(sink_);
  log::SetStderrEnabled(true);
}

void Harness::Boot() {
  EngineSetup setup;
  setup.contentRoots = options_.contentRoots.empty() ? DefaultContentRoots() : options_.contentRoots;
  setup.dataDir = dataDir_;
  setup.seed = options_.seed;
  setup.headless = true;
  setup.drawHeadless = options_.draw;
  setup.screenWidth = options_.screenWidth;
  setup.screenHeight = options_.screenHeight;
  setup.host = options_.host;
  engine_ = CreateEngine(setup, game_);
  // A run with registration faults never starts; neither does a test of it.
  if (const auto& errors = engine_->Get<TypeRegistry>().errors(); !errors.empty())
    throw std::runtime_error("component types registered wrongly: " + errors.front());
  std::string scene = options_.scene.empty() ? game_.mainScene : options_.scene;
  booted_ = engine_->Get<SceneManager>().LoadSceneNow(scene);
}

void Harness::Relaunch() {
  // The old engine is gone before the new one opens the same folder. Object pointers taken earlier
  // are invalid from here on.
  engine_.reset();
  Boot();
}

void Harness::Step(int frames) {
  for (int i = 0; i < frames; ++i) engine_->Frame(kSimulatedFrame);
}

void Harness::Advance(double seconds) {
  // For 0.5 s the limit below is 32 steps; the 1e-9 keeps rounding in the summed frame times from
  // adding an extra one.
  double end = time() + seconds;
  // Real time runs on even when game time stands still; bound the loop by frames too.
  long limit = long(seconds / kSimulatedFrame) + 2;
  while (time() + 1e-9 < end && limit-- > 0) Step();
}

// The timeout counts frames, so it ends even if game time is paused: 10 s allows 601 steps. cond
// is tested before each step and once after the last.
bool Harness::RunUntil(const std::function<bool()>& cond, double timeoutSeconds) {
  long frames = long(timeoutSeconds / kSimulatedFrame) + 1;
  for (long i = 0; i < frames; ++i) {
    if (cond()) return true;
    Step();
  }
  return cond();
}

SceneObject* Harness::Find(std::string_view path) const { return engine_->scene().Find(path); }

bool Harness::Press(std::string_view path) { return ClickWidget(*engine_, path); }

bool Harness::WaitUntilShown(std::string_view path, double timeoutSeconds) {
  return RunUntil([&] { return Find(path) != nullptr; }, timeoutSeconds);
}

bool Harness::WaitUntilHidden(std::string_view path, double timeoutSeconds) {
  // A path that matches nothing counts as hidden at once, so a misspelt one passes.
  return RunUntil([&] { return Find(path) == nullptr; }, timeoutSeconds);
}

bool Harness::LogContains(std::string_view text, LogLevel atLeast) const {
  for (auto& l : log_)
    if (int(l.level) >= int(atLeast) && l.text.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace engine::testing
