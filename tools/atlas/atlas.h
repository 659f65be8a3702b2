#pragma once
// Builds the UI atlas: draws every sprite, packs each page's sprites into one image (a power-of-two
// area cut to what the sprites use) and describes where each one went. See tools/README.md for the
// index format.
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/atlas/pack.h"
#include "tools/atlas/recipe.h"
#include "tools/atlas/render.h"

namespace atlas {

struct AtlasEntry {
  std::string name;
  int page = 0;                 // 0: Atlas::image, k: Atlas::pages[k - 1]
  Rect rect;                    // pixels, origin at its page's top-left
  std::array<int, 4> slice{};   // left, bottom, right, top
  bool opaque = false;          // every pixel fully opaque
};

struct AtlasPage {
  std::string name;
  Image image;
};

struct Atlas {
  Image image;                      // page 0, the one every screen draws from
  std::string firstPage;            // its name
  std::vector<AtlasPage> pages;     // pages 1 and on, each drawn only where a screen shows its sprites
  std::vector<AtlasEntry> entries;  // sorted by name
  const Image& pageImage(int page) const { return page == 0 ? image : pages[size_t(page - 1)].image; }
};

// Throws RecipeError (naming the file and sprite) if a sprite draws nothing or the atlas would be too big.
Atlas buildAtlas(const AtlasRecipe& recipe);

// The index JSON; imageName is page 0's file name as the index refers to it, and page k's is
// imageName with "-<page name>" before its extension.
std::string indexJson(const Atlas& atlas, const std::string& imageName);
std::string pageFileName(const std::string& imageName, const std::string& page);

// What the game reads: the quick format (engine/core/qoi.h) in a zlib stream, about half its size.
inline constexpr const char* kImageExtension = ".qoiz";

// Writes <dir>/<stem>.qoiz and <dir>/<stem>-<page>.qoiz (what the game reads) and <dir>/<stem>.json
// (naming them), and with a preview folder <preview>/<stem>.png (and one per page) to look at (not
// shipped), each replaced only once fully written; a PNG an older build left in <dir>, pages no
// longer made and the .qoi pages of older builds are removed. Throws std::runtime_error naming the file on failure.
void writeAtlas(const Atlas& atlas, const std::filesystem::path& dir, const std::string& stem,
                const std::filesystem::path& preview = {});

}  // namespace atlas
