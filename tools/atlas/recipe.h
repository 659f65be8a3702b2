#pragma once
// Sprite recipes: what content/Atlas/sprites.json describes, after parsing.
#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "tools/atlas/shape.h"

namespace atlas {

// A malformed recipe. The message names the file, the sprite and the reason.
struct RecipeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;  // straight alpha, 0..1
};

enum class Blend {
  Over,   // paint on top
  Atop,   // paint on top, only where something is already drawn (highlights clipped to a shape)
  Erase,  // cut the shape out of what is drawn
};

struct Paint {
  std::vector<Rgba> colors;     // one colour: flat fill; more: evenly spaced gradient stops
  bool radial = false;          // false: stops run top to bottom across the shape; true: outwards from radialCenter
  Vec2 radialCenter;
  float radialRadius = 0;
  float borderWidth = 0;        // inner border, drawn inside the edge
  Rgba border;
  bool shadow = false;          // drop shadow, drawn under the shape
  Vec2 shadowOffset;
  float shadowBlur = 0, shadowSpread = 0;
  Rgba shadowColor;
  float feather = 1;            // edge softness in pixels; 1 is plain anti-aliasing
  float opacity = 1;
  Blend blend = Blend::Over;
};

struct Op {
  Shape shape;
  Paint paint;
};

struct SpriteRecipe {
  std::string name;
  int page = 0;                // index into AtlasRecipe::pages
  int width = 0, height = 0;
  std::array<int, 4> slice{};  // 9-slice border: left, bottom, right, top, in pixels
  std::vector<Op> ops;
};

struct AtlasRecipe {
  std::string file;     // where the recipes came from, for messages
  int padding = 2;      // transparent pixels kept between sprites and around the atlas edge
  int maxSize = 4096;   // largest atlas side
  std::vector<SpriteRecipe> sprites;  // sorted by name
  // The atlas's pages, each its own image: a file's sprites go to the page its "page" key names,
  // else to one named after the file (its stem). Pages are in the order the files first name
  // them; the first file's is page 0, the one every screen draws from.
  std::vector<std::string> pages;
};

// Parses recipe text; `file` only labels error messages. Throws RecipeError.
AtlasRecipe parseRecipes(std::string_view json, const std::string& file);
AtlasRecipe loadRecipes(const std::filesystem::path& file);

// Several recipe files drawn into one atlas: names are shared across them, and the later ones
// may use the colours and templates of the earlier ones.
struct RecipeText {
  std::string file, text;
};
AtlasRecipe parseRecipes(const std::vector<RecipeText>& files);
AtlasRecipe loadRecipes(const std::vector<std::filesystem::path>& files);

}  // namespace atlas
