// lockup_sfx: synthesises the game's sound clips from a recipe file.
//
//   lockup_sfx --recipes content/Audio/sounds.json --out <dir> [name ...]   writes <dir>/<name>.ogg (all, or the named)
//   lockup_sfx --recipes content/Audio/sounds.json --check                  checks and renders, writes nothing
//
// Clips are mono Ogg Vorbis at 44.1 kHz; see tools/README.md for the recipe format.
#include <cstdio>
#include <cstring>
#include <exception>
#include <set>
#include <string>

#include "tools/sfx/sfx.h"

int main(int argc, char** argv) {
  std::string recipes, out;
  bool check = false;
  std::set<std::string> only;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--recipes") && i + 1 < argc) recipes = argv[++i];
    else if (!std::strcmp(argv[i], "--out") && i + 1 < argc) out = argv[++i];
    else if (!std::strcmp(argv[i], "--check")) check = true;
    else if (argv[i][0] != '-') only.insert(argv[i]);
    else recipes.clear(), i = argc;
  }
  if (recipes.empty() || (out.empty() && !check)) {
    std::fprintf(stderr, "usage: lockup_sfx --recipes <sounds.json> (--out <dir> | --check) [name ...]\n");
    return 2;
  }
  try {
    const sfx::SoundBank bank = sfx::loadSounds(recipes);
    std::set<std::string> missing = only;
    for (const sfx::Sound& s : bank.sounds) missing.erase(s.name);
    if (!missing.empty()) throw sfx::RecipeError(bank.file + ": no sound named '" + *missing.begin() + "'");
    if (!check) {
      std::error_code ec;
      std::filesystem::create_directories(out, ec);
      if (ec) throw std::runtime_error(out + ": cannot create: " + ec.message());
    }
    size_t count = 0;
    double seconds = 0;
    for (const sfx::Sound& s : bank.sounds) {
      if (!only.empty() && !only.count(s.name)) continue;
      std::vector<float> samples;
      try {
        samples = sfx::render(s);
      } catch (const sfx::RecipeError& e) {
        throw sfx::RecipeError(bank.file + ": " + e.what());
      }
      if (!check) {
        const std::filesystem::path clip = std::filesystem::path(out) / s.name;
        sfx::writeOgg(clip.string() + ".ogg", samples);
        std::error_code gone;
        std::filesystem::remove(clip.string() + ".wav", gone);  // an older build's copy would shadow it
      }
      ++count;
      seconds += static_cast<double>(samples.size()) / sfx::kSampleRate;
    }
    std::printf("lockup_sfx: %zu clips, %.1f s of audio%s\n", count, seconds, check ? " (check only)" : "");
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lockup_sfx: error: %s\n", e.what());
    return 1;
  }
}
