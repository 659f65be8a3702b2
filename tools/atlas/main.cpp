// lockup_atlas: draws the UI sprites described in a recipe file into one atlas.
//
//   lockup_atlas --recipes content/Atlas/sprites.json --out <dir> [--preview <dir2>]
//       writes <dir>/Atlas.qoiz (what the game reads) and <dir>/Atlas.json, and <dir2>/Atlas.png to look at
//   lockup_atlas --recipes content/Atlas/sprites.json --check       checks and draws, writes nothing
// --recipes may be given more than once: the files are drawn into one atlas, in the order given.
//
// Atlas.json (straight alpha, pixel rects with the origin at the image's top-left):
//   {"image": "Atlas.qoiz", "width": W, "height": H, "alpha": "straight", "origin": "top-left",
//    "sprites": {"<name>": {"rect": [x, y, w, h], "size": [w, h], "slice": [left, bottom, right, top]}, ...}}
// A slice of all zeros means the sprite is not meant to be stretched. "opaque": true marks a
// sprite whose every pixel is fully opaque (left out otherwise).
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "tools/atlas/atlas.h"

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> recipes;
  std::string out, preview;
  bool check = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--recipes") && i + 1 < argc) recipes.emplace_back(argv[++i]);
    else if (!std::strcmp(argv[i], "--out") && i + 1 < argc) out = argv[++i];
    else if (!std::strcmp(argv[i], "--preview") && i + 1 < argc) preview = argv[++i];
    else if (!std::strcmp(argv[i], "--check")) check = true;
    else {
      std::fprintf(stderr, "usage: lockup_atlas --recipes <sprites.json> [--recipes <more.json> ...] (--out <dir> [--preview <dir>] | --check)\n");
      return 2;
    }
  }
  if (recipes.empty() || (out.empty() && !check)) {
    std::fprintf(stderr, "usage: lockup_atlas --recipes <sprites.json> [--recipes <more.json> ...] (--out <dir> [--preview <dir>] | --check)\n");
    return 2;
  }
  try {
    const atlas::AtlasRecipe recipe = atlas::loadRecipes(recipes);
    const atlas::Atlas result = atlas::buildAtlas(recipe);
    if (!check) atlas::writeAtlas(result, out, "Atlas", preview);
    std::string sizes = std::to_string(result.image.width) + "x" + std::to_string(result.image.height);
    for (const atlas::AtlasPage& page : result.pages)
      sizes += ", " + page.name + " " + std::to_string(page.image.width) + "x" + std::to_string(page.image.height);
    std::printf("lockup_atlas: %zu sprites in %zu page(s): %s%s\n", result.entries.size(), result.pages.size() + 1,
                sizes.c_str(), check ? " (check only)" : "");
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "lockup_atlas: error: %s\n", e.what());
    return 1;
  }
}
