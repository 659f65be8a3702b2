#include "tools/atlas/pack.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace atlas {
namespace {

bool contains(const Rect& outer, const Rect& inner) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
         inner.y + inner.h <= outer.y + outer.h;
}

bool overlaps(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Splits every free rect the placed box overlaps into the parts left around it.
void splitFree(std::vector<Rect>& free, const Rect& used) {
  std::vector<Rect> next;
  for (const Rect& f : free) {
    if (!overlaps(f, used)) {
      next.push_back(f);
      continue;
    }
    if (used.x > f.x) next.push_back({f.x, f.y, used.x - f.x, f.h});
    if (used.x + used.w < f.x + f.w) next.push_back({used.x + used.w, f.y, f.x + f.w - used.x - used.w, f.h});
    if (used.y > f.y) next.push_back({f.x, f.y, f.w, used.y - f.y});
    if (used.y + used.h < f.y + f.h) next.push_back({f.x, used.y + used.h, f.w, f.y + f.h - used.y - used.h});
  }
  // Drop free rects that lie inside another one.
  free.clear();
  for (size_t i = 0; i < next.size(); ++i) {
    bool inside = false;
    for (size_t j = 0; j < next.size() && !inside; ++j)
      if (i != j && contains(next[j], next[i]) && (!contains(next[i], next[j]) || j < i)) inside = true;
    if (!inside) free.push_back(next[i]);
  }
}

// The power-of-two area leaves a strip no sprite reaches (up to half the texture): the atlas is
// cut to the used part plus the padding, rounded up to a multiple of 4.
Packing cropToUse(Packing packing, int padding) {
  int usedW = 0, usedH = 0;
  for (const Rect& r : packing.rects) {
    usedW = std::max(usedW, r.x + r.w + padding);
    usedH = std::max(usedH, r.y + r.h + padding);
  }
  auto roundUp = [](int v) { return (v + 3) / 4 * 4; };
  packing.width = std::min(packing.width, roundUp(usedW));
  packing.height = std::min(packing.height, roundUp(usedH));
  return packing;
}

// Packs again into ever lower, then ever narrower areas (multiples of 4, by halving the gap to the
// smallest the sprites' area allows) while they still fit: a page of a few large sprites often
// fits a good deal less than its power-of-two area leaves.
Packing tighten(const std::vector<Size>& sizes, int padding, long long area, Packing best) {
  for (bool height : {true, false}) {
    int hi = (height ? best.height : best.width) / 4;  // in steps of 4 px
    const int other = height ? best.width : best.height;
    int lo = int(std::max<long long>(1, area / other / 4));
    while (lo < hi) {
      const int mid = (lo + hi) / 2;
      const int w = height ? best.width : mid * 4, h = height ? mid * 4 : best.height;
      if (auto rects = packInto(sizes, w, h, padding)) {
        best = cropToUse(Packing{w, h, std::move(*rects)}, padding);
        hi = (height ? best.height : best.width) / 4;
      } else {
        lo = mid + 1;
      }
    }
  }
  return best;
}

}  // namespace

std::optional<std::vector<Rect>> packInto(const std::vector<Size>& sizes, int width, int height, int padding) {
  // Each rect is packed as a box grown by `padding` on its right and bottom, in an area that
  // starts `padding` in from the top-left: that keeps the gaps between rects and at the edges.
  std::vector<Rect> free{{padding, padding, width - padding, height - padding}};
  std::vector<size_t> order(sizes.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    const int sa = std::max(sizes[a].w, sizes[a].h), sb = std::max(sizes[b].w, sizes[b].h);
    if (sa != sb) return sa > sb;
    return sizes[a].w * sizes[a].h > sizes[b].w * sizes[b].h;
  });

  std::vector<Rect> placed(sizes.size());
  for (size_t i : order) {
    if (sizes[i].w <= 0 || sizes[i].h <= 0) return std::nullopt;
    const int bw = sizes[i].w + padding, bh = sizes[i].h + padding;
    const Rect* best = nullptr;
    int bestShort = std::numeric_limits<int>::max(), bestLong = bestShort;
    for (const Rect& f : free) {
      if (f.w < bw || f.h < bh) continue;
      const int dx = f.w - bw, dy = f.h - bh;
      const int shortSide = std::min(dx, dy), longSide = std::max(dx, dy);
      if (shortSide < bestShort || (shortSide == bestShort && longSide < bestLong)) {
        best = &f;
        bestShort = shortSide;
        bestLong = longSide;
      }
    }
    if (!best) return std::nullopt;
    const Rect box{best->x, best->y, bw, bh};
    placed[i] = {box.x, box.y, sizes[i].w, sizes[i].h};
    splitFree(free, box);
  }
  return placed;
}

std::optional<Packing> pack(const std::vector<Size>& sizes, int padding, int maxSide) {
  long long area = 0;
  for (const Size& s : sizes) area += static_cast<long long>(s.w + padding) * (s.h + padding);
  for (int side = 1; side <= maxSide; side *= 2) {
    for (int w : {side, side * 2}) {
      if (w > maxSide || static_cast<long long>(w) * side < area) continue;
      if (auto rects = packInto(sizes, w, side, padding))
        return tighten(sizes, padding, area, cropToUse(Packing{w, side, std::move(*rects)}, padding));
    }
  }
  return std::nullopt;
}

}  // namespace atlas
