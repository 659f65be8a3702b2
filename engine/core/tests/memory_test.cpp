#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/core/memory.h"

namespace engine {
namespace {

constexpr size_t kMB = 1024 * 1024;

void* Touched(size_t bytes) {
  void* block = std::malloc(bytes);
  std::memset(block, 1, bytes);
  return block;
}

// What a window's run does level after level: large blocks (textures, the driver's buffers)
// freed while small ones allocated between them live on.
TEST(Memory, FreedLargeBlocksGoBackToTheSystemWithSmallOnesBetweenThem) {
  if (!ReturnLargeBlocks(64 * 1024)) GTEST_SKIP() << "this C library has no such setting";
  // A large block freed first: left to itself the C library would keep the later ones.
  std::free(Touched(kMB / 2));
  const size_t before = ResidentBytes();
  ASSERT_GT(before, 0u);
  std::vector<void*> large, small;
  for (int i = 0; i < 64; ++i) {
    large.push_back(Touched(kMB / 2));
    small.push_back(Touched(64));
  }
  EXPECT_GT(ResidentBytes(), before + 24 * kMB);
  for (void* block : large) std::free(block);
  EXPECT_LT(ResidentBytes(), before + 4 * kMB) << "32 MB freed, and kept";
  for (void* block : small) std::free(block);
}

}  // namespace
}  // namespace engine
