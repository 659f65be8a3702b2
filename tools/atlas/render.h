#pragma once
#include <cstdint>
#include <vector>

#include "tools/atlas/recipe.h"

namespace atlas {

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // straight alpha, rows top to bottom
};

// Draws a sprite. Transparent pixels take the colour of their drawn neighbours so that
// filtering at the edges does not pull in black. Throws RecipeError if an op covers no pixel.
Image renderSprite(const SpriteRecipe& sprite);

}  // namespace atlas
