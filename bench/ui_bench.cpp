// Interface costs: laying out and batching a busy screen of about 100 widgets (panels, sliced
// buttons with labels, icons, fill bars, text), hit testing it, and laying out a paragraph.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/app/window.h"
#include "engine/content/template.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/setup.h"
#include "engine/physics/module.h"
#include "engine/render/module.h"
#include "engine/tween/module.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/module.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace {

using namespace engine;
namespace fs = std::filesystem;

// A scratch content folder with a small atlas and the DejaVu fonts.
struct BenchContent {
  // The process id in the folder name keeps runs going on at the same time out of each other's
  // files. The filesystem calls here throw on failure, so a missing font ends the run at once.
  BenchContent() {
    dir = fs::temp_directory_path() / ("lockup-ui-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir / "UI");
    fs::create_directories(dir / "Fonts");
    WritePng((dir / "UI/Atlas.png").string(), std::vector<uint8_t>(64 * 64 * 4, 255), 64, 64);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before anything reads it.
    std::ofstream(dir / "UI/Atlas.json") << R"({"image": "Atlas.png", "width": 64, "height": 64,
      "sprites": {"coin": {"rect": [0, 0, 16, 16]}, "panel": {"rect": [16, 0, 16, 16], "slice": [4, 4, 4, 4]},
                  "bar": {"rect": [32, 0, 32, 16]}}})";
    for (const char* f : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
      fs::copy_file(fs::path("/usr/share/fonts/truetype/dejavu") / f, dir / "Fonts" / f,
                    fs::copy_options::overwrite_existing);
  }
  ~BenchContent() {
    // With an error code remove_all reports failure instead of throwing, and a throw out of a
    // destructor would end the process.
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  fs::path dir;
};

// Builds the whole screen in its constructor, so the benchmarks time only what they do in their
// loops. Each row makes eight widgets, so ten rows put 80 objects under the canvas.
struct BusyScreen {
  explicit BusyScreen(const fs::path& content) : engine(1) {
    // The scratch content has no shaders; the renderer's complaint about it is not news here.
    log::SetStderrEnabled(false);
    // The same size goes into Screen and into the setup, so the two agree.
    Screen& s = engine.Get<Screen>();
    s.width = 1080;
    s.height = 2340;
    EngineSetup setup;
    setup.screenWidth = s.width;
    setup.screenHeight = s.height;
    InstallContent(engine, {content});
    InstallTween(engine, setup);
    InstallPhysics(engine, setup);
    InstallRender(engine, setup);
    InstallUI(engine, setup);
    Scene& scene = engine.scene();
    SceneObject& root = scene.CreateObject("Canvas");
    root.AddComponent<RectTransform>();
    canvas = root.AddComponent<Canvas>();
    canvas->renderMode = RenderMode::ScreenSpaceOverlay;
    root.AddComponent<CanvasScaler>();
    auto widget = [&](Transform& parent, const char* name, Vec2 aMin, Vec2 aMax, Vec2 pos, Vec2 size) -> SceneObject& {
      SceneObject& o = scene.CreateObject(name, &parent);
      RectTransform* rt = o.AddComponent<RectTransform>();
      rt->anchorMin = aMin;
      rt->anchorMax = aMax;
      rt->anchoredPosition = pos;
      rt->sizeDelta = size;
      return o;
    };
    // Ten rows, each: a sliced panel, a button with a label, three icons, a fill bar and a caption.
    for (int row = 0; row < 10; ++row) {
      // Row 0 spans 0.05 to 0.13 of the height and row 9 spans 0.86 to 0.94, so the rows stay on
      // screen with a gap of 0.01 between them.
      float y = 0.05f + 0.09f * float(row);
      SceneObject& panel = widget(root.transform(), "Panel", {0, y}, {1, y + 0.08f}, {0, 0}, {-40, 0});
      panel.AddComponent<Image>()->SetSprite("panel");
      panel.GetComponent<Image>()->imageType = ImageType::Sliced;
      SceneObject& button = widget(panel.transform(), "Button", {1, 0.5f}, {1, 0.5f}, {-120, 0}, {200, 80});
      Image* bg = button.AddComponent<Image>();
      bg->SetSprite("panel");
      bg->imageType = ImageType::Sliced;
      button.AddComponent<Button>();
      SceneObject& label = widget(button.transform(), "Label", {0, 0}, {1, 1}, {0, 0}, {0, 0});
      Text* t = label.AddComponent<Text>();
      t->text = "Play " + std::to_string(row);
      t->fontSize = 32;
      t->fontStyle = FontStyle::Bold;
      t->alignment = TextAnchor::MiddleCenter;
      for (int i = 0; i < 3; ++i)
        widget(panel.transform(), "Icon", {0, 0.5f}, {0, 0.5f}, {60 + 70.0f * float(i), 0}, {56, 56})
            .AddComponent<Image>()
            ->SetSprite("coin");
      SceneObject& bar = widget(panel.transform(), "Bar", {0.45f, 0.5f}, {0.7f, 0.5f}, {0, 0}, {0, 24});
      Image* fill = bar.AddComponent<Image>();
      fill->SetSprite("bar");
      fill->imageType = ImageType::Filled;
      // Runs from 0 in the first row to 0.9 in the last, so an empty bar is among the cases.
      fill->fillAmount = 0.1f * float(row);
      SceneObject& caption = widget(panel.transform(), "Caption", {0.45f, 0.55f}, {0.7f, 1}, {0, 0}, {0, 0});
      Text* c = caption.AddComponent<Text>();
      c->text = "Level " + std::to_string(row + 1) + " of the long corridor";
      c->fontSize = 22;
      // Even rows search for a fitting size between 12 and 26 while odd rows keep 22, so both
      // kinds of text are in the measured screen.
      c->resizeTextForBestFit = row % 2 == 0;
      c->resizeTextMinSize = 12;
      c->resizeTextMaxSize = 26;
    }
    ui().BuildAll();  // glyphs rasterised once, as after the first frame
    // Logging is off only while the screen is built; messages from the timed loops still show.
    log::SetStderrEnabled(true);
  }
  UiSystem& ui() { return engine.Get<UiSystem>(); }
  Engine engine;
  Canvas* canvas = nullptr;
};

// The folder is made on first use, shared by the benchmarks and removed at process exit, after the
// screens, which are locals of the benchmark functions.
BenchContent& Content() {
  static BenchContent content;
  return content;
}

// The library may run this function several times while it settles on an iteration count, and each
// run builds a new screen outside the timed loop.
void BM_UiLayout(benchmark::State& state) {
  BusyScreen screen(Content().dir);
  for (auto _ : state) screen.ui().LayoutAll();
}
BENCHMARK(BM_UiLayout);

void BM_UiLayoutAndBatch(benchmark::State& state) {
  BusyScreen screen(Content().dir);
  for (auto _ : state) screen.ui().BuildAll();
  // The counters are read after the loop, so they describe the last build.
  state.counters["widgets"] = double(screen.ui().stats().graphics);
  state.counters["batches"] = double(screen.ui().stats().batches);
  state.counters["vertices"] = double(screen.ui().stats().vertices);
}
BENCHMARK(BM_UiLayoutAndBatch);

void BM_UiRaycast(benchmark::State& state) {
  BusyScreen screen(Content().dir);
  // One layout before the loop gives the widgets their places, so only hit testing is timed.
  screen.ui().LayoutAll();
  float y = 200;
  for (auto _ : state) {
    benchmark::DoNotOptimize(screen.ui().Raycast({900, y}));
    // Moves down the screen in steps of 37: 200, 237, up to 2235, then back to 200. The 56 points
    // vary which widgets are hit.
    y = y > 2200 ? 200 : y + 37;
  }
}
BENCHMARK(BM_UiRaycast);

void BM_UiTextParagraph(benchmark::State& state) {
  BusyScreen screen(Content().dir);
  const Font* font = screen.engine.Get<Resources>().Load<Font>("Fonts/DejaVuSans").get();
  TextSettings s;
  s.font = font;
  s.pixelSize = 36;
  s.box = {900, 2000};
  std::string text;
  // The sentence has 39 characters, so the paragraph is 1560 bytes long.
  for (int i = 0; i < 40; ++i) text += "The guard walks the corridor at night. ";
  for (auto _ : state) benchmark::DoNotOptimize(LayoutText(text, s));
  // Total bytes over all iterations, from which the library reports a rate per second. Widening
  // before the multiplication keeps long runs from overflowing.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_UiTextParagraph);

}  // namespace
