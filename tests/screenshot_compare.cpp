// Compares a new screenshot with a stored one, channel by channel:
//   lockup_screenshot_compare STORED NEW DIFF [TOLERANCE] [ALLOWED]
// Passes (exit 0) when no channel of any pixel differs by more than TOLERANCE of 255 (default 1),
// or when at most ALLOWED pixels do (default 0). Otherwise writes DIFF, a picture of the pixels
// beyond the tolerance (red, brighter the larger the difference, over a faded copy of the stored
// picture), names both files and exits 1. A missing or unreadable picture, or one of another
// size, fails with the file and the reason.
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

struct Picture {
  int width = 0, height = 0;
  std::unique_ptr<stbi_uc, void (*)(void*)> rgba{nullptr, stbi_image_free};
};

bool Read(const char* file, Picture& p) {
  int channels = 0;
  p.rgba.reset(stbi_load(file, &p.width, &p.height, &channels, 4));
  if (!p.rgba) std::fprintf(stderr, "screenshot compare: cannot read %s: %s\n", file, stbi_failure_reason());
  return bool(p.rgba);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: lockup_screenshot_compare STORED NEW DIFF [TOLERANCE] [ALLOWED]\n");
    return 2;
  }
  const int tolerance = argc > 4 ? std::atoi(argv[4]) : 1;
  const long allowed = argc > 5 ? std::atol(argv[5]) : 0;
  Picture stored, fresh;
  if (!Read(argv[1], stored) || !Read(argv[2], fresh)) return 1;
  if (stored.width != fresh.width || stored.height != fresh.height) {
    std::fprintf(stderr, "screenshot compare: %s is %dx%d, the stored %s is %dx%d\n", argv[2], fresh.width,
                 fresh.height, argv[1], stored.width, stored.height);
    return 1;
  }
  const size_t pixels = size_t(stored.width) * size_t(stored.height);
  std::vector<stbi_uc> diff(pixels * 4);
  long beyond = 0;
  int largest = 0;
  for (size_t i = 0; i < pixels; ++i) {
    const stbi_uc* a = stored.rgba.get() + i * 4;
    const stbi_uc* b = fresh.rgba.get() + i * 4;
    int d = 0;
    for (int c = 0; c < 4; ++c) d = std::max(d, std::abs(int(a[c]) - int(b[c])));
    largest = std::max(largest, d);
    stbi_uc* out = diff.data() + i * 4;
    if (d > tolerance) {
      ++beyond;
      out[0] = stbi_uc(std::min(255, 128 + d));
      out[1] = out[2] = 0;
    } else {
      const int grey = (int(a[0]) + int(a[1]) + int(a[2])) / 12;
      out[0] = out[1] = out[2] = stbi_uc(grey);
    }
    out[3] = 255;
  }
  if (beyond <= allowed) {
    std::printf("%s matches %s: %ld pixels beyond %d of 255 (largest difference %d)\n", argv[2], argv[1], beyond,
                tolerance, largest);
    return 0;
  }
  if (!stbi_write_png(argv[3], stored.width, stored.height, 4, diff.data(), stored.width * 4)) {
    std::fprintf(stderr, "screenshot compare: cannot write %s\n", argv[3]);
    return 1;
  }
  std::fprintf(stderr,
               "screenshot compare: %s differs from %s: %ld pixels beyond %d of 255 (at most %ld allowed), largest "
               "difference %d; the differences are drawn in %s\n",
               argv[2], argv[1], beyond, tolerance, allowed, largest, argv[3]);
  return 1;
}
