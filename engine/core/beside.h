#pragma once
// Work that runs beside the frames (decoding an image, opening the sound device). Natively it
// runs on a thread of its own from the start; a page has one thread, so there it runs in the
// frame that first asks after it, and the frames before stay quick. This is the one place the
// two differ.

#include <chrono>
#include <future>
#include <utility>

namespace engine {

template <typename T>
class Beside {
 public:
  Beside() = default;
  template <typename Work>
  explicit Beside(Work&& work) : future_(std::async(kLaunch, std::forward<Work>(work))) {}

  // Work was handed over and its result not taken yet.
  bool pending() const { return future_.valid(); }
  // Take() would not wait for another thread (on the page it runs the work itself).
  bool ready() const {
    return future_.valid() && future_.wait_for(std::chrono::seconds(0)) != std::future_status::timeout;
  }
  // The result, waiting for it (or, on the page, doing the work) when it is not there yet.
  T Take() { return future_.get(); }

 private:
#ifdef __EMSCRIPTEN__
  static constexpr std::launch kLaunch = std::launch::deferred;
#else
  static constexpr std::launch kLaunch = std::launch::async;
#endif
  std::future<T> future_;
};

}  // namespace engine
