// Screenshots of the money throw in a window, for a look at each variant as a player sees it:
//   xvfb-run -a -s "-screen 0 1280x2400x24" ./build/bench/lockup_money_shots OUTDIR [WxH]
// writes OUTDIR/money_<variant>_<moment>.png while the bot plays each variant of the table (it
// starts after a second, so the first shot shows the press hint), and
// OUTDIR/money_<variant>_caught_<moment>.png while a player who never lets go is caught.
#include <SDL.h>

#include <cstdio>
#include <string>

#include "bench/money_rig.h"
#include "engine/app/window.h"
#include "engine/core/input.h"
#include "game/minigames/money/ui_zhao_yu_you.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: lockup_money_shots OUTDIR [WxH]\n");
    return 2;
  }
  const std::string out = argv[1];
  int w = 720, h = 1280;
  if (argc > 2) std::sscanf(argv[2], "%dx%d", &w, &h);
  if (SDL_Init(0) != 0) return 1;
  for (int run = 0; bench::MoneyLevel(run / 2) > 0; ++run) {
    const int variant = run / 2;
    const bool caught = run % 2 == 1;
    auto window = engine::Window::Open("money shots", w, h);
    if (!window) return 1;
    const auto data = std::filesystem::temp_directory_path() / ("lockup-money-shots-" + std::to_string(variant));
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    {
      auto e = bench::MoneyEngine(data, bench::MoneyLevel(variant), false, window->pixelWidth(), window->pixelHeight());
      if (!e) return 1;
      auto bot = lockup::MiniGameKinds::MakeBot(12);
      int shot = 0;
      const double times[] = {0.6, 2.5, 6, 9, 13, 18, 26, 40};
      const double start = e->clock().time();
      bool ended = false;
      double endAt = 0;
      while (e->clock().time() - start < 80) {
        window->Pump(*e);
        const double t = e->clock().time() - start;
        if (!caught && t > 1) bot->Update(*e);
        if (caught && shot == 0 && t > 0.7) {
          // Down in the middle of the screen, and held.
          e->Get<engine::Input>().Push({engine::PointerPhase::Down, 0, {w * 0.5f, h * 0.45f}});
          shot = 1;
        }
        e->Frame(engine::kSimulatedFrame);
        auto* m = lockup::ZhaoYuYouManager::Instance();
        if (m && m->IsEnd && !ended) {
          ended = true;
          endAt = t;
        }
        const bool due = caught ? (ended && (t >= endAt + 1.5)) : (shot < int(std::size(times)) && t >= times[shot]) || (ended && t >= endAt + 2.0);
        if (due) {
          std::vector<uint8_t> rgba;
          int pw = 0, ph = 0;
          window->ReadPixels(rgba, pw, ph);
          const std::string name = out + "/money_" + std::to_string(variant + 1) + (caught ? "_caught" : "") + "_" +
                                   (ended ? std::string("end") : std::to_string(shot)) + ".png";
          engine::WritePng(name, rgba, pw, ph);
          std::printf("%s\n", name.c_str());
          if (ended) break;
          ++shot;
        }
        window->Swap();
      }
      e->Shutdown();
    }
    std::filesystem::remove_all(data);
  }
  SDL_Quit();
  return 0;
}
