// Screenshots of the police search in a window, for a look at each variant as a player sees it:
//   xvfb-run -a -s "-screen 0 1280x2400x24" ./build/bench/lockup_police_shots OUTDIR [WxH]
// writes OUTDIR/police_<variant>_<moment>.png while the bot plays each variant of the table:
// "hint" before the first press, "aim" while it aims, "warn" as a cone sweeps onto the player,
// "end" after the last officer is found.
#include <SDL.h>

#include <cstdio>
#include <string>

#include "bench/main_scene.h"
#include "engine/app/window.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/image.h"
#include "engine/ui/testing.h"
#include "game/flow/mini_game_kind.h"
#include "game/minigames/police/jing_cha_ctrl.h"
#include "game/minigames/police/shou_ctrl.h"
#include "game/minigames/police/ui_zhao_jing_cha.h"
#include "game/minigames/police/zhao_jing_cha_manager.h"

// Each table row of type 13 is one variant, played in its own window, engine and emptied data
// folder. Returns 2 on missing arguments, 1 when setup fails and 0 otherwise, even if some moments
// never came up.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: lockup_police_shots OUTDIR [WxH]\n");
    return 2;
  }
  const std::string out = argv[1];
  int w = 720, h = 1280;
  // A size that parses only in part keeps the default for the rest: "800" gives 800x1280.
  if (argc > 2) std::sscanf(argv[2], "%dx%d", &w, &h);
  if (SDL_Init(0) != 0) return 1;
  std::vector<int> levels;
  for (const lockup::Level& l : bench::LevelRows())
    if (l.type == 13) levels.push_back(l.id);
  for (size_t variant = 0; variant < levels.size(); ++variant) {
    auto window = engine::Window::Open("police shots", w, h);
    if (!window) return 1;
    const auto data = std::filesystem::temp_directory_path() / ("lockup-police-shots-" + std::to_string(variant));
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    {
      // The level must be stored before the scene is created on the same folder, as it selects the
      // variant to play.
      engine::Prefs::Open(data / "prefs.db")->SetInt("CurLevel", levels[variant]);
      auto e = bench::MainScene(data, false, window->pixelWidth(), window->pixelHeight());
      if (!e) return 1;
      for (int i = 0; i < 120; ++i) e->Frame(engine::kSimulatedFrame);
      if (!engine::testing::ClickWidget(*e, "Canvas/Main/BtnPlay")) return 1;
      auto bot = lockup::MiniGameKinds::MakeBot(13);
      const double start = e->clock().time();
      double endAt = -1, warnAt = -1;
      bool hint = false, aim = false, warn = false;
      // Reads back the frame just drawn, so it has to run before Swap, after which the back
      // buffer's contents are undefined.
      auto shot = [&](const char* moment) {
        std::vector<uint8_t> rgba;
        int pw = 0, ph = 0;
        window->ReadPixels(rgba, pw, ph);
        const std::string name = out + "/police_" + std::to_string(variant + 1) + "_" + moment + ".png";
        engine::WritePng(name, rgba, pw, ph);
        std::printf("%s\n", name.c_str());
      };
      // Limits the run to 200 seconds of game time, not wall time; a bot that never finishes
      // leaves no "end" picture.
      while (e->clock().time() - start < 200) {
        window->Pump(*e);
        const double t = e->clock().time() - start;
        // The bot waits past the one-second mark so that "hint" is taken before its first press.
        if (t > 1.2) bot->Update(*e);
        e->Frame(engine::kSimulatedFrame);
        auto* m = lockup::ZhaoJingChaManager::Instance();
        if (!m || !m->Page()) {
          window->Swap();
          continue;
        }
        bool sweeping = false;
        for (auto& j : m->jingChas) sweeping |= j->ConeShown();
        if (sweeping && warnAt < 0) warnAt = t;
        if (m->IsEnd && endAt < 0) endAt = t;
        // At most one picture a frame, each moment once. "warn" comes 0.6 s after a cone first
        // showed (seen at 10.0, taken just after 10.6), and "end" doesn't depend on the others
        // having been taken.
        if (!hint && t > 1) hint = true, shot("hint");
        else if (!aim && m->Page()->aim->activeSelf() && m->Page()->aimProgress->fillAmount > 0.15f) aim = true, shot("aim");
        else if (!warn && warnAt >= 0 && t > warnAt + 0.6) warn = true, shot("warn");
        else if (endAt >= 0 && t > endAt + 2.2) {
          shot("end");
          break;
        }
        window->Swap();
      }
      // The engine goes while its window is still open, and before its data folder is deleted.
      e->Shutdown();
    }
    std::filesystem::remove_all(data);
  }
  SDL_Quit();
  return 0;
}
