#pragma once
// Builds the UI atlas: draws every sprite, packs them into one power-of-two image and
// describes where each one went. See tools/README.md for the index format.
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
  Rect rect;                    // pixels, origin at the image's top-left
  std::array<int, 4> slice{};   // left, bottom, right, top
  bool opaque = false;          // every pixel fully opaque
};

struct Atlas {
  Image image;
  std::vector<AtlasEntry> entries;  // sorted by name
};

// Throws RecipeError (naming the file and sprite) if a sprite draws nothing or the atlas would be too big.
Atlas buildAtlas(const AtlasRecipe& recipe);

// The index JSON; imageName is the PNG's file name as the index refers to it.
std::string indexJson(const Atlas& atlas, const std::string& imageName);

// Writes <dir>/<stem>.qoi (what the game reads) and <dir>/<stem>.json (naming the .qoi), and with
// a preview folder <preview>/<stem>.png to look at (not shipped), each replaced only once fully
// written; a PNG an older build left in <dir> is removed. Throws std::runtime_error naming the
// file on failure.
void writeAtlas(const Atlas& atlas, const std::filesystem::path& dir, const std::string& stem,
                const std::filesystem::path& preview = {});

}  // namespace atlas
