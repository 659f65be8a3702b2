/*
 * Plays a host from a script. Each call is recorded, logged if the configuration lists it as
 * analytics, and matched against the callbacks and answers the test set up. Callbacks wait in due_
 * with a target frame until Tick posts them, and the base class delivers them in that same input
 * phase.
 */
#include "engine/host/test_host.h"

#include <algorithm>

#include "engine/core/setup.h"
#include "engine/host/analytics_log.h"
#include "engine/host/host_config.h"

namespace engine {

TestHost::TestHost(Engine& engine, const EngineSetup& setup) : Host(engine) {
  HostConfig config = LoadHostConfig(engine, setup.dataDir);
  for (auto& [call, names] : config.analytics) analyticsNames_[call] = names;
  analytics_ = std::make_unique<AnalyticsLog>(setup.dataDir.empty() ? std::filesystem::path()
                                                                    : setup.dataDir / "analytics.jsonl");
}

// Defined here, where AnalyticsLog is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
TestHost::~TestHost() = default;

std::vector<TestHost::CallRecord> TestHost::CallsTo(std::string_view name) const {
  std::vector<CallRecord> out;
  for (auto& c : calls_)
    if (c.name == name) out.push_back(c);
  return out;
}

int TestHost::CountOf(std::string_view name) const {
  return int(std::count_if(calls_.begin(), calls_.end(), [&](const CallRecord& c) { return c.name == name; }));
}

// The pointer leads into calls_, so it is good only until the next recorded call or ClearCalls.
// CallsTo returns copies that outlast both.
const TestHost::CallRecord* TestHost::LastCall(std::string_view name) const {
  for (auto it = calls_.rbegin(); it != calls_.rend(); ++it)
    if (it->name == name) return &*it;
  return nullptr;
}

// Wraps the value in a function so that fixed and computed answers share one map. Setting a name
// again replaces its earlier answer.
void TestHost::Answer(std::string name, HostValue value) {
  answers_[std::move(name)] = [value = std::move(value)](const std::vector<HostValue>&) { return value; };
}

void TestHost::Answer(std::string name, Answerer fn) { answers_[std::move(name)] = std::move(fn); }

void TestHost::PostAfter(std::string call, std::string callback, std::string argument, int frames) {
  // At least one frame, so 0 or a negative count behaves as 1. The multimap keeps earlier entries
  // for the same call.
  after_.emplace(std::move(call), After{std::move(callback), std::move(argument), std::max(1, frames)});
}

void TestHost::PostIn(int frames, std::string callback, std::string argument) {
  due_.push_back({engine().clock().frameCount() + uint64_t(std::max(1, frames)), std::move(callback),
                  std::move(argument)});
}

HostValue TestHost::Answer(std::string_view name, const std::vector<HostValue>& args) {
  const uint64_t frame = engine().clock().frameCount();
  calls_.push_back({std::string(name), args, frame});
  std::string key(name);
  if (auto a = analyticsNames_.find(key); a != analyticsNames_.end()) analytics_->Write(name, a->second, args, frame);
  auto [from, to] = after_.equal_range(key);
  // Counted from the frame of the call: frames of 3 on a call in frame 10 is due in frame 13. The
  // entry is copied, not moved, because it applies again on the next call.
  for (auto it = from; it != to; ++it) due_.push_back({frame + uint64_t(it->second.frames), it->second.callback, it->second.argument});
  auto answer = answers_.find(key);
  return answer == answers_.end() ? HostValue() : answer->second(args);
}

void TestHost::Tick() {
  const uint64_t now = engine().clock().frameCount();
  // Kept in the order they were set up.
  std::vector<Due> later;
  for (Due& d : due_) {
    // Using <= rather than == also sends a callback whose exact frame passed without a Tick.
    if (d.frame <= now) Post(std::move(d.callback), std::move(d.argument));
    else later.push_back(std::move(d));
  }
  due_.swap(later);
}

}  // namespace engine
