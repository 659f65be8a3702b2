#pragma once
// The host application: the program around the game that shows advertisements, delivers
// analytics, vibrates, asks for a rating, posts notifications and knows facts about the device.
// The game reaches it by named calls with typed results; the host answers later by named
// callbacks, each a message with one string argument to the scene object named "Platform".
//
// Callbacks are queued (from any thread) and delivered in posting order at the start of the
// next frame's input phase, by TypeRegistry::SendMessage on the first active object named
// "Platform". When there is no such object, or nothing on it has the method, the callback is
// dropped with a warning: the receiver lives the whole run, so a missing one is a fault, and
// keeping callbacks around would replay stale advertisement results later.
//
// Kinds (EngineSetup::host): "none" (every call gives none, so the game's fallbacks apply),
// "desktop" (see desktop_host.h) and "test" (see test_host.h).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.h"
#include "engine/host/host_value.h"

namespace engine {

struct EngineSetup;

struct HostCallback {
  std::string method;
  std::string argument;
};

class Host : public Subsystem {
 public:
  static constexpr std::string_view kReceiver = "Platform";

  explicit Host(Engine& engine);
  ~Host() override;

  virtual std::string_view kind() const = 0;
  // False for the "none" host.
  virtual bool present() const { return true; }

  // Call("internalIsVideoAdsReady"), Call("vibrate", 30, 10) …
  template <typename... Args>
  HostValue Call(std::string_view name, const Args&... args) {
    return CallWith(name, std::vector<HostValue>{HostValue(args)...});
  }
  HostValue CallWith(std::string_view name, const std::vector<HostValue>& args);

  // Queues a callback for the next input phase. Safe from any thread.
  void Post(std::string method, std::string argument = {});
  size_t pendingCallbacks() const;
  // Callbacks delivered (or dropped) so far, in order: what the game was told.
  const std::vector<HostCallback>& delivered() const { return delivered_; }

  void Shutdown() override;

 protected:
  virtual HostValue Answer(std::string_view name, const std::vector<HostValue>& args) = 0;
  // Runs at the start of every input phase, before the queued callbacks go out.
  virtual void Tick() {}
  Engine& engine() const { return *engine_; }

 private:
  void Deliver();

  Engine* engine_;
  mutable std::mutex mutex_;
  std::vector<HostCallback> queue_;
  std::vector<HostCallback> delivered_;
  Subscription input_;
};

// Every call gives none.
class NoHost : public Host {
 public:
  using Host::Host;
  std::string_view kind() const override { return "none"; }
  bool present() const override { return false; }

 protected:
  HostValue Answer(std::string_view, const std::vector<HostValue>&) override { return {}; }
};

// The host EngineSetup::host names; an unknown name gives "none" with a warning.
std::unique_ptr<Host> CreateHost(Engine& engine, const EngineSetup& setup);

}  // namespace engine
