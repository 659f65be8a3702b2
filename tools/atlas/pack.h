#pragma once
// Rectangle packing for the atlas (MaxRects, best short side fit).
#include <optional>
#include <vector>

namespace atlas {

struct Size {
  int w = 0, h = 0;
};

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

struct Packing {
  int width = 0, height = 0;
  std::vector<Rect> rects;  // one per input size, same order
};

// Places every size in a width x height area so that any two rects are at least `padding`
// pixels apart and every rect is at least `padding` pixels from the edge. Empty if they do not fit.
std::optional<std::vector<Rect>> packInto(const std::vector<Size>& sizes, int width, int height, int padding);

// Packs into the smallest power-of-two area that fits (trying square, then twice as wide),
// with no side above maxSide, then cuts the sides to the part the rects use (plus the padding,
// rounded up to a multiple of 4) and packs again into lower, then narrower areas while the rects
// still fit: a texture holds no empty strip. Empty if even maxSide x maxSide is too small.
std::optional<Packing> pack(const std::vector<Size>& sizes, int padding, int maxSide);

}  // namespace atlas
