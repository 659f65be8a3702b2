/*
 * Exercises Beside from the caller's side: work given to it runs on another thread while pending()
 * and ready() report its state, and Take() hands over either the result or the exception the work
 * threw.
 */
#include "engine/core/beside.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace engine {
namespace {

TEST(Beside, RunsTheWorkOnAnotherThreadAndHandsOverItsResult) {
  const auto caller = std::this_thread::get_id();
  // Holds the work back, so a quick finish cannot upset the checks made before it is set.
  std::atomic<bool> go{false};
  Beside<std::thread::id> work([&] {
    while (!go.load()) std::this_thread::yield();
    return std::this_thread::get_id();
  });
  EXPECT_TRUE(work.pending());
  EXPECT_FALSE(work.ready());  // still waiting for go: the caller was not held up
  go = true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!work.ready() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
  ASSERT_TRUE(work.ready());
  EXPECT_NE(work.Take(), caller);
  EXPECT_FALSE(work.pending());
  EXPECT_FALSE(work.ready());
}

TEST(Beside, AnEmptyOneHasNothingPendingAndAFailureReachesTheTaker) {
  Beside<int> none;
  EXPECT_FALSE(none.pending());
  EXPECT_FALSE(none.ready());
  Beside<int> failing([]() -> int { throw std::runtime_error("no device"); });
  EXPECT_THROW(failing.Take(), std::runtime_error);
}

}  // namespace
}  // namespace engine
