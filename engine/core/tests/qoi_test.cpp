/*
 * Pictures are encoded and decoded again, and must come back byte for byte, both the same way up
 * and flipped. Mixed builds small pictures whose rows go through different kinds of content, so
 * one round trip exercises many ways of coding a pixel. Further tests cover a large picture, the
 * size of flat areas, and damaged streams that must be refused with a fitting reason.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/qoi.h"

namespace engine {
namespace {

// Every kind of chunk: long runs (past one chunk's 62), small and larger steps, alpha changes,
// colours seen before, and noise.
std::vector<uint8_t> Mixed(int w, int h) {
  std::vector<uint8_t> p(size_t(w) * size_t(h) * 4);
  uint32_t seed = 12345;
  // Unsigned arithmetic wraps, and the seed is fixed, so the noise is the same on each run.
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* px = &p[(size_t(y) * size_t(w) + size_t(x)) * 4];
      // At width 200 these three rows are 600 equal pixels, which takes ten run chunks of at most
      // 62.
      if (y < 3) {  // a flat band
        px[0] = 10, px[1] = 20, px[2] = 30, px[3] = 255;
      } else if (y < 6) {  // gentle gradients
        px[0] = uint8_t(x), px[1] = uint8_t(x * 2), px[2] = uint8_t(x + y), px[3] = 255;
      } else if (y < 9) {  // steps and fades
        // The casts wrap, so steps are uneven: the third channel goes from 240 at x = 6 to 24 at x
        // = 7.
        px[0] = uint8_t(x * 13), px[1] = uint8_t(x * 9), px[2] = uint8_t(x * 40), px[3] = uint8_t(255 - x);
      } else if (y < 12) {  // two colours taking turns
        // The colour changes every three pixels, giving short runs and then a return to a colour
        // seen shortly before.
        bool a = (x / 3) % 2;
        px[0] = a ? 200 : 5, px[1] = a ? 100 : 6, px[2] = a ? 50 : 7, px[3] = a ? 255 : 0;
      } else {  // noise
        uint32_t r = next();
        px[0] = uint8_t(r), px[1] = uint8_t(r >> 8), px[2] = uint8_t(r >> 16), px[3] = uint8_t(r >> 24);
      }
    }
  return p;
}

TEST(Qoi, PixelsComeBackExactlyEitherWayUp) {
  // The 1 x 1 picture has only the flat band, while the others are at least 15 rows high and reach
  // the noise.
  for (auto [w, h] : {std::pair{1, 1}, std::pair{200, 15}, std::pair{7, 40}, std::pair{300, 200}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    const std::vector<uint8_t> src = Mixed(w, h);
    const std::vector<uint8_t> bytes = qoi::Encode(src.data(), w, h);
    std::vector<uint8_t> back;
    int bw = 0, bh = 0;
    std::string error;
    ASSERT_TRUE(qoi::Decode(bytes.data(), bytes.size(), back, bw, bh, error)) << error;
    EXPECT_EQ(bw, w);
    EXPECT_EQ(bh, h);
    EXPECT_TRUE(back == src);
    // The last argument asks for the rows upside down, so row y must match source row h - 1 - y.
    ASSERT_TRUE(qoi::Decode(bytes.data(), bytes.size(), back, bw, bh, error, true)) << error;
    for (int y = 0; y < h; ++y)
      ASSERT_EQ(0, std::memcmp(&back[size_t(y) * size_t(w) * 4], &src[size_t(h - 1 - y) * size_t(w) * 4], size_t(w) * 4))
          << "row " << y;
  }
}

// A picture of atlas size: bands of flat colour (runs across rows) and gradients, either way up,
// and into a vector already in use.
TEST(Qoi, ALargePictureComesBackExactly) {
  const int w = 2048, h = 1100;
  std::vector<uint8_t> src(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* px = &src[(size_t(y) * w + size_t(x)) * 4];
      // Bands are 50 rows high, so a flat one is 2048 * 50 = 102,400 equal pixels in a row.
      const bool flat = (y / 50) % 2 == 0;
      px[0] = flat ? 40 : uint8_t(x);
      px[1] = flat ? 80 : uint8_t(y);
      px[2] = flat ? 120 : uint8_t(x + y);
      px[3] = flat ? 255 : uint8_t(200 + x % 7);
    }
  const std::vector<uint8_t> bytes = qoi::Encode(src.data(), w, h);
  std::vector<uint8_t> back;
  int bw = 0, bh = 0;
  std::string error;
  ASSERT_TRUE(qoi::Decode(bytes.data(), bytes.size(), back, bw, bh, error)) << error;
  EXPECT_TRUE(back == src);
  ASSERT_TRUE(qoi::Decode(bytes.data(), bytes.size(), back, bw, bh, error, true)) << error;
  // A step of 37 against bands of 50 samples rows at changing places within both kinds of band.
  for (int y = 0; y < h; y += 37)
    ASSERT_EQ(0, std::memcmp(&back[size_t(y) * w * 4], &src[size_t(h - 1 - y) * w * 4], size_t(w) * 4)) << "row " << y;
}

TEST(Qoi, FlatAreasTakeFewBytes) {
  std::vector<uint8_t> clear(512 * 512 * 4, 0);
  const auto bytes = qoi::Encode(clear.data(), 512, 512);
  // The limit is 5,242 bytes. Runs of 62 pixels need about 4,229 one-byte chunks, which leaves
  // room for the header and end marker.
  EXPECT_LT(bytes.size(), 512u * 512u / 50u);
}

TEST(Qoi, BrokenStreamsAreRefusedWithAReason) {
  const std::vector<uint8_t> src = Mixed(50, 20);
  const std::vector<uint8_t> good = qoi::Encode(src.data(), 50, 20);
  std::vector<uint8_t> cut(good.begin(), good.begin() + long(good.size() / 2));
  // Puts the format's end marker back, so the stream ends properly and the fault can only be found
  // by running out of pixel data.
  cut.insert(cut.end(), {0, 0, 0, 0, 0, 0, 0, 1});
  std::vector<uint8_t> magic = good;
  magic[0] = 'p';
  std::vector<uint8_t> huge = good;
  // Width is stored high byte first from byte 4, so 50 becomes 0x7f000032.
  huge[4] = 0x7f;  // a width in the billions
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  } cases[] = {{"cut short", cut, "cut short"}, {"not qoif", magic, "not a qoif"}, {"too big", huge, "out of range"},
               {"empty", {}, "not a qoif"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> out;
    int w = 0, h = 0;
    std::string error;
    EXPECT_FALSE(qoi::Decode(c.bytes.data(), c.bytes.size(), out, w, h, error));
    // The reason only has to appear somewhere in the message, so the wording around it may change.
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace engine
