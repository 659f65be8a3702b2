#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "tools/atlas/pack.h"

namespace {

using atlas::Rect;
using atlas::Size;

// The far edges lie within 3 px (the rounding to a multiple of 4) of the used part plus padding.
void expectCutToUse(const atlas::Packing& p, int padding) {
  int usedW = 0, usedH = 0;
  for (const Rect& r : p.rects) {
    usedW = std::max(usedW, r.x + r.w + padding);
    usedH = std::max(usedH, r.y + r.h + padding);
  }
  EXPECT_EQ(p.width % 4, 0);
  EXPECT_EQ(p.height % 4, 0);
  EXPECT_LT(p.width - usedW, 4);
  EXPECT_LT(p.height - usedH, 4);
}

// Checks sizes, bounds, the edge margin and the gap between every pair of rects.
void expectValidPacking(const std::vector<Size>& sizes, const std::vector<Rect>& rects, int width, int height,
                        int padding) {
  ASSERT_EQ(rects.size(), sizes.size());
  for (size_t i = 0; i < rects.size(); ++i) {
    const Rect& r = rects[i];
    SCOPED_TRACE("rect " + std::to_string(i));
    EXPECT_EQ(r.w, sizes[i].w);
    EXPECT_EQ(r.h, sizes[i].h);
    EXPECT_GE(r.x, padding);
    EXPECT_GE(r.y, padding);
    EXPECT_LE(r.x + r.w + padding, width);
    EXPECT_LE(r.y + r.h + padding, height);
    for (size_t j = i + 1; j < rects.size(); ++j) {
      const Rect& o = rects[j];
      // Grown by the padding, r must still miss o entirely.
      const bool apart = r.x + r.w + padding <= o.x || o.x + o.w + padding <= r.x || r.y + r.h + padding <= o.y ||
                         o.y + o.h + padding <= r.y;
      EXPECT_TRUE(apart) << "rects " << i << " and " << j << " are closer than " << padding << " px";
    }
  }
}

struct PackCase {
  const char* name;
  std::vector<Size> sizes;
};

void PrintTo(const PackCase& c, std::ostream* os) { *os << c.name; }

std::vector<Size> randomSizes(unsigned seed, int count, int lo, int hi) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> d(lo, hi);
  std::vector<Size> out;
  for (int i = 0; i < count; ++i) out.push_back({d(rng), d(rng)});
  return out;
}

class AtlasPack : public ::testing::TestWithParam<std::tuple<PackCase, int>> {};

TEST_P(AtlasPack, NeverOverlapsAndKeepsPadding) {
  const auto& [c, padding] = GetParam();
  const auto packing = atlas::pack(c.sizes, padding, 4096);
  ASSERT_TRUE(packing.has_value());
  expectCutToUse(*packing, padding);
  expectValidPacking(c.sizes, packing->rects, packing->width, packing->height, padding);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, AtlasPack,
    ::testing::Combine(
        ::testing::Values(PackCase{"ui_kit", {{256, 112}, {256, 112}, {256, 112}, {192, 192}, {128, 128}, {96, 96},
                                              {96, 96}, {112, 112}, {8, 8}, {32, 32}, {32, 32}, {320, 112}, {128, 44}}},
                          PackCase{"many_small", randomSizes(1, 300, 1, 24)},
                          PackCase{"mixed", randomSizes(2, 80, 4, 200)},
                          PackCase{"thin_strips", {{500, 3}, {3, 500}, {500, 3}, {3, 500}, {250, 1}, {1, 250}}},
                          PackCase{"identical", std::vector<Size>(64, Size{30, 30})}),
        ::testing::Values(1, 2, 5)),
    [](const auto& info) { return std::string(std::get<0>(info.param).name) + "_pad" + std::to_string(std::get<1>(info.param)); });

TEST(AtlasPacker, FitsExactlyWhenThePaddingLeavesRoom) {
  // Two 29 px columns with 2 px before, between and after fill 64 px exactly; 30 px ones do not fit.
  const std::vector<Size> fits(4, Size{29, 29});
  const auto rects = atlas::packInto(fits, 64, 64, 2);
  ASSERT_TRUE(rects.has_value());
  expectValidPacking(fits, *rects, 64, 64, 2);
  EXPECT_FALSE(atlas::packInto(std::vector<Size>(4, Size{30, 30}), 64, 64, 2).has_value());
}

TEST(AtlasPacker, CutsTheSmallestPowerOfTwoAreaToItsUse) {
  // 100x50 plus 2 px padding all round needs 104x54: too wide for 64, fits 128x64, cut to 104x56.
  const auto p = atlas::pack({{100, 50}}, 2, 4096);
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->width, 104);
  EXPECT_EQ(p->height, 56);
  // Sprites spread over both halves keep the whole power-of-two area.
  const auto full = atlas::pack({{60, 60}, {60, 60}, {60, 60}, {60, 60}}, 2, 4096);
  ASSERT_TRUE(full.has_value());
  EXPECT_EQ(full->width, 128);
  EXPECT_EQ(full->height, 128);
}

TEST(AtlasPacker, FailsWhenASpriteExceedsTheLargestAtlas) {
  EXPECT_FALSE(atlas::pack({{10, 10}, {1023, 20}}, 1, 1024).has_value());
  EXPECT_TRUE(atlas::pack({{10, 10}, {1022, 20}}, 1, 1024).has_value());
}

}  // namespace
