#pragma once
// The scripted host for tests: records every call (name, arguments, frame), answers as the test
// sets it up, and posts callbacks on demand or after given calls. Calls nobody scripted get none,
// as without a host. Analytics calls named in the host configuration also go to the save
// folder's analytics.jsonl, as with the desktop host.
//
//   TestHost& host = GetTestHost(engine);                        // engine/host/testing.h
//   host.Answer("isAdReady", true);
//   host.PostAfter("showAd", "AdWatched", "video");             // delivered the next frame
//   … play …
//   EXPECT_EQ(host.CountOf("showAd"), 1);

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/host/host.h"

namespace engine {

class AnalyticsLog;

class TestHost : public Host {
 public:
  struct CallRecord {
    std::string name;
    std::vector<HostValue> args;
    uint64_t frame;  // the engine's frame count when called
  };
  using Answerer = std::function<HostValue(const std::vector<HostValue>& args)>;

  TestHost(Engine& engine, const EngineSetup& setup);
  ~TestHost() override;
  std::string_view kind() const override { return "test"; }

  const std::vector<CallRecord>& calls() const { return calls_; }
  std::vector<CallRecord> CallsTo(std::string_view name) const;
  int CountOf(std::string_view name) const;
  // The most recent call of that name, or null.
  const CallRecord* LastCall(std::string_view name) const;
  void ClearCalls() { calls_.clear(); }

  // Every call of that name returns value (or what fn returns for the arguments).
  void Answer(std::string name, HostValue value);
  void Answer(std::string name, Answerer fn);
  void ClearAnswers() { answers_.clear(); }

  // After each call of `call`, posts callback(argument) to arrive `frames` frames later
  // (1: the next frame's input phase). Several may be set up for one call.
  void PostAfter(std::string call, std::string callback, std::string argument = {}, int frames = 1);
  // Posts callback(argument) to arrive `frames` frames from now.
  void PostIn(int frames, std::string callback, std::string argument = {});
  void ClearPostAfter() { after_.clear(); }

  const AnalyticsLog* analytics() const { return analytics_.get(); }

 protected:
  HostValue Answer(std::string_view name, const std::vector<HostValue>& args) override;
  void Tick() override;

 private:
  struct After {
    std::string callback, argument;
    int frames;
  };
  struct Due {
    uint64_t frame;
    std::string callback, argument;
  };
  std::vector<CallRecord> calls_;
  std::unordered_map<std::string, Answerer> answers_;
  std::unordered_multimap<std::string, After> after_;
  std::vector<Due> due_;
  std::unordered_map<std::string, std::vector<std::string>> analyticsNames_;
  std::unique_ptr<AnalyticsLog> analytics_;
};

}  // namespace engine
